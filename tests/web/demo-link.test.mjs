// The page's demo links as text: what a link asks for, and the link that gives a script back.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { demoLink, environmentValue, requestedDemo } from '../../web/demo.js';

test('a script survives the link: every character a key script uses', () => {
  const base = 'https://example.org/some/path/?program=boxmove&keys=Up#top';
  for (const script of ['Up*8 Left*8', 'Alt+D Ctrl+C Shift+Tab', 'ф Z 1 # & = ? % +',
                        '#0 #0x4D wait:500ms space', 'Right*10\nUp*4\tspace']) {
    const link = demoLink(base, 'cuberot', script, '300');
    assert.ok(link.startsWith('https://example.org/some/path/?program=cuberot&keys='), link);
    assert.ok(!link.includes('#') && !link.includes('+'), `${link}: no raw # or +`);
    assert.deepEqual(requestedDemo(new URL(link).search),
                     { program: 'cuberot', keys: script.split(/\s+/).join(' '), delay: '300' });
  }
});

test('spaces are %20 as in a hand-written link; no keys, no delay: only the program', () => {
  assert.equal(demoLink('http://127.0.0.1:8000/', 'cuberot', 'Up*8 Left*8', '300'),
               'http://127.0.0.1:8000/?program=cuberot&keys=Up*8%20Left*8&delay=300');
  assert.equal(demoLink('http://127.0.0.1:8000/?program=boxmove&keys=Up', 'boxmove', '  \n', null),
               'http://127.0.0.1:8000/?program=boxmove');
});

test('what a link asks for', () => {
  assert.equal(requestedDemo(''), null);
  assert.equal(requestedDemo('?keys=Up'), null);
  assert.deepEqual(requestedDemo('?program=boxfaces'),
                   { program: 'boxfaces', keys: null, delay: null });
  // A + in a query is a space, as browsers write forms.
  assert.deepEqual(requestedDemo('?program=cuberot&keys=Up+Left&delay=30'),
                   { program: 'cuberot', keys: 'Up Left', delay: '30' });
});

test('a setting goes into the environment as its UTF-8 bytes, one character each', () => {
  for (const text of ['Up*8 Left*8', 'ф Ё г #163', 'é ß °', '\u202E', '😀', '']) {
    const value = environmentValue(text);
    assert.ok([...value].every((c) => c.charCodeAt(0) <= 0xff), `${text}: bytes only`);
    assert.equal(Buffer.from(value, 'latin1').toString('utf8'), text);
  }
  assert.equal(environmentValue('ф'), '\xd1\x84');
});
