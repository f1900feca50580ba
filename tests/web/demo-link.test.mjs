// The page's demo links as text: what a link asks for, and the link that gives a script back.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { demoLink, environmentValue, linkProblem, requestedDemo } from '../../web/demo.js';

test('a script survives the link: every character a key script uses', () => {
  const base = 'https://example.org/some/path/?program=boxmove&keys=Up#top';
  for (const script of ['Up*8 Left*8', 'Alt+D Ctrl+C Shift+Tab', 'ф Z 1 # & = ? % +',
                        '#0 #0x4D wait:500ms space', 'Right*10\nUp*4\tspace']) {
    const link = demoLink(base, 'cuberot', script, '300');
    assert.ok(link.startsWith('https://example.org/some/path/?program=cuberot&keys='), link);
    assert.ok(!link.includes('#') && !link.includes('+'), `${link}: no raw # or +`);
    assert.deepEqual(requestedDemo(new URL(link).search),
                     { program: 'cuberot', asked: 'cuberot', keys: script.split(/\s+/).join(' '),
                       delay: '300' });
  }
});

test('spaces are %20 as in a hand-written link; no keys, no delay: only the program', () => {
  assert.equal(demoLink('http://127.0.0.1:8000/', 'cuberot', 'Up*8 Left*8', '300'),
               'http://127.0.0.1:8000/?program=cuberot&keys=Up*8%20Left*8&delay=300');
  assert.equal(demoLink('http://127.0.0.1:8000/?program=boxmove&keys=Up', 'boxmove', '  \n', null),
               'http://127.0.0.1:8000/?program=boxmove');
});

test('what a link asks for, the program named in any case', () => {
  assert.equal(requestedDemo(''), null);
  assert.equal(requestedDemo('?keys=Up'), null);
  assert.deepEqual(requestedDemo('?program=boxfaces'),
                   { program: 'boxfaces', asked: 'boxfaces', keys: null, delay: null });
  assert.deepEqual(requestedDemo('?program=BoxMove'),
                   { program: 'boxmove', asked: 'BoxMove', keys: null, delay: null });
  // A + in a query is a space, as browsers write forms.
  assert.deepEqual(requestedDemo('?program=cuberot&keys=Up+Left&delay=30'),
                   { program: 'cuberot', asked: 'cuberot', keys: 'Up Left', delay: '30' });
});

test('a program\'s complaint about a link: a sentence, and the page without the setting', () => {
  const base = 'http://127.0.0.1:8000/?program=boxmove&keys=x';
  const demo = { keys: 'Up Lfet', delay: '50' };
  const cases = [
    ['wirebox: WIREBOX_KEYS: "Lfet" at line 1, column 4 (token 2) is not a key: the keys are Up, ' +
     'or one character (a, Z, \u0444, 1)',
     'The 2nd word of the link\'s keys, "Lfet", is not a key: the keys are Up, or one character ' +
     '(a, Z, \u0444, 1).', '?program=boxmove'],
    // Quotes and backslashes in the token come back as typed; 12th and 21st as written.
    ['wirebox: WIREBOX_KEYS: "a\\"b\\\\" at line 2, column 1 (token 12) gives no code on a PC ' +
     'keyboard', 'The 12th word of the link\'s keys, "a"b\\", gives no code on a PC keyboard.',
     '?program=boxmove'],
    ['wirebox: WIREBOX_KEYS: "Up*99999" at line 1, column 1 (token 21) makes the script type more ' +
     'than 10000 keys', 'The 21st word of the link\'s keys, "Up*99999", makes the script type ' +
     'more than 10000 keys.', '?program=boxmove'],
    ['wirebox: WIREBOX_KEYS: the script is longer than 65536 bytes',
     'The link\'s keys cannot be played: the script is longer than 65536 bytes.',
     '?program=boxmove'],
    ['wirebox: WIREBOX_KEY_DELAY_MS is "soon"; accepted: a whole number of milliseconds from 0 to ' +
     '60000, or unset for 400',
     'The link\'s delay, "soon", is not a whole number of milliseconds from 0 to 60000.',
     '?program=boxmove&keys=Up%20Lfet'],
  ];
  for (const [line, sentence, without] of cases) {
    const problem = linkProblem(line, base, 'boxmove', demo);
    assert.equal(problem?.sentence, sentence, line);
    assert.equal(problem.without.href, `http://127.0.0.1:8000/${without}`, line);
  }
  assert.equal(linkProblem('wirebox: no display: the canvas has no 2D context', base, 'boxmove',
                           demo), null, 'not about the link');
});

test('a setting goes into the environment as its UTF-8 bytes, one character each', () => {
  for (const text of ['Up*8 Left*8', 'ф Ё г #163', 'é ß °', '\u202E', '😀', '']) {
    const value = environmentValue(text);
    assert.ok([...value].every((c) => c.charCodeAt(0) <= 0xff), `${text}: bytes only`);
    assert.equal(Buffer.from(value, 'latin1').toString('utf8'), text);
  }
  assert.equal(environmentValue('ф'), '\xd1\x84');
});
