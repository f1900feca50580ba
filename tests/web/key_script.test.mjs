// Key scripts and the key log in the browser build: a program module started with the settings in
// its ENV, as the page starts it, on a canvas of the test's own.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
  difference, nativeSnapshots, newPage, noNative, picture, siteForTests,
  waitForKeyWait as waitForPageKeyWait, waitForState,
} from './helpers.mjs';

let page;
const site = siteForTests(async ({ browser, url }) => {
  page = await newPage(browser, { viewport: { width: 1280, height: 900 } });
  await page.goto(url);
});

// Starts `program` on a fresh canvas with `env` in its environment; window.run holds what it
// does: its exit status once it ends, the lines of its standard error, and its module.
async function startProgram(program, env) {
  await page.evaluate(async ({ program, env }) => {
    document.getElementById('script-canvas')?.remove();
    const canvas = document.createElement('canvas');
    canvas.id = 'script-canvas';
    canvas.tabIndex = 0;
    canvas.style.width = '640px';
    canvas.style.height = '480px';
    document.body.append(canvas);
    const { default: createProgram } = await import(`./${program}.js`);
    const run = { errors: [], status: null, started: performance.now() };
    window.run = run;
    run.module = await createProgram({
      canvas,
      noInitialRun: true,
      thisProgram: program,
      stdin: () => null,
      print: () => {},
      printErr: (text) => run.errors.push(text),
      preRun: [(module) => Object.assign(module.ENV, env)],
    });
    // An exit before the first key wait throws at once rather than rejecting.
    (async () => run.module.ccall('main', 'number', [], [], { async: true }))()
      .then((status) => { run.status = status; },
            (error) => { run.status = error?.name === 'ExitStatus' ? error.status : String(error); });
  }, { program, env });
}

// The key waits on the test's canvas, not the page's own.
async function keyWaits() {
  return page.evaluate(() => Number(document.getElementById('script-canvas').dataset.keyWaits ?? 0));
}

async function waitForKeyWait(count) {
  await page.waitForFunction(
    (n) => Number(document.getElementById('script-canvas').dataset.keyWaits) >= n, count);
}

async function keyLog() {
  return page.evaluate(() => new TextDecoder().decode(window.run.module.FS.readFile('/session.keys')));
}

async function exitStatus() {
  await page.waitForFunction(() => window.run.status !== null);
  return page.evaluate(() => window.run.status);
}

describe('key scripts in the browser', () => {
  test('a script types at its delay, then the page\'s keys take over, all in the key log', async () => {
    await startProgram('boxmove', {
      WIREBOX_KEYS: 'Right Right wait:200ms Up',
      WIREBOX_KEY_DELAY_MS: '100',
      WIREBOX_KEYLOG: '/session.keys',
    });
    // One wait before each key of the script, then the wait for the user.
    await waitForKeyWait(4);
    const elapsed = await page.evaluate(() => performance.now() - window.run.started);
    assert.ok(elapsed >= 500, `three delays and the pause took only ${elapsed} ms`);
    assert.equal(await keyLog(), 'Right*2 Up\n');
    await page.keyboard.press('ArrowLeft');
    await waitForKeyWait(5);
    assert.equal(await keyLog(), 'Right*2 Up Left\n');
    await page.keyboard.press(' ');
    assert.equal(await exitStatus(), 0);
  });

  test('a key pressed while the script plays stops it and is taken', async () => {
    await startProgram('boxmove', {
      WIREBOX_KEYS: 'Right*50',
      WIREBOX_KEY_DELAY_MS: '400',
      WIREBOX_KEYLOG: '/session.keys',
    });
    await waitForKeyWait(2);
    await page.keyboard.press('ArrowUp');
    // Longer than two of the script's delays: nothing more of it comes.
    await page.waitForTimeout(1000);
    assert.match(await keyLog(), /^Right(\*2)? Up\n$/);
    await page.keyboard.press(' ');
    assert.equal(await exitStatus(), 0);
  });

  test('a bad script is one line on standard error and status 2, before the canvas is used', async () => {
    await startProgram('cuberot', { WIREBOX_KEYS: 'Up Rigth' });
    assert.equal(await exitStatus(), 2);
    const errors = await page.evaluate(() => window.run.errors);
    assert.equal(errors.length, 1);
    assert.match(errors[0], /^cuberot: WIREBOX_KEYS: "Rigth" at line 1, column 4 \(token 2\) is not a key/);
    assert.equal(await keyWaits(), 0);
  });

  test('a bad delay or key log is refused the same way', async () => {
    await startProgram('cuberot', { WIREBOX_KEY_DELAY_MS: 'soon' });
    assert.equal(await exitStatus(), 2);
    assert.match((await page.evaluate(() => window.run.errors))[0], /^cuberot: WIREBOX_KEY_DELAY_MS is "soon"/);
    await startProgram('cuberot', { WIREBOX_KEYLOG: '/no/such/folder/x.keys' });
    assert.equal(await exitStatus(), 2);
    assert.match((await page.evaluate(() => window.run.errors))[0], /^cuberot: WIREBOX_KEYLOG is "\/no\/such\/folder\/x.keys", which cannot be written/);
  });
});

// The characters of a demo link in any alphabet, as tests/keys/key_script_test.cpp has them:
// Cyrillic as its code page 866 code (which Copy link names again), what that code page lacks
// refused with the token named, in the program's own words as natively.
const alphabets = [
  { keys: 'ф Ф ё Ё г #163 я Я °', presses: 9, copied: 'ф Ф ё Ё г*2 я Я °' },
  { keys: 'é', refused: '"é" at line 1, column 1 (token 1)' },
  { keys: 'a ß', refused: '"ß" at line 1, column 3 (token 2)' },
  { keys: '\u202E', refused: '"\\u{202E}" at line 1, column 1 (token 1)' },
  { keys: '😀', refused: '"😀" at line 1, column 1 (token 1)' },
];

async function copiedKeys(on) {
  await on.click('#copy-link');
  return new URL(await on.inputValue('#link')).searchParams.get('keys');
}

describe('demo links in every alphabet', () => {
  for (const { keys, presses, copied, refused } of alphabets) {
    test(`keys=${keys}`, async () => {
      await page.goto(`${site.url}?program=boxmove&keys=${encodeURIComponent(keys)}&delay=0`);
      if (refused) {
        await waitForState(page, 'ended');
        const line = `boxmove: WIREBOX_KEYS: ${refused} is a character that code page 866 does ` +
                     'not have';
        // The page says it in a sentence that names the word.
        const word = refused.endsWith('(token 2)') ? '2nd' : '1st';
        const shown = await page.textContent('#status-text');
        assert.ok(shown.startsWith(`boxmove did not start. The ${word} word of the link's keys, `),
                  shown);
        assert.ok(shown.endsWith('is a character that code page 866 does not have.'), shown);
        if (!noNative) {
          assert.equal(nativeSnapshots('boxmove', [], { WIREBOX_KEYS: keys }).stderr, `${line}\n`);
        }
        return;
      }
      await waitForPageKeyWait(page, presses + 1);
      assert.equal(await copiedKeys(page), copied);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
      if (!noNative) {
        const dir = mkdtempSync(path.join(tmpdir(), 'wirebox-keys-'));
        try {
          const log = path.join(dir, 'session.keys');
          nativeSnapshots('boxmove', [], { WIREBOX_KEYS: keys, WIREBOX_KEYLOG: log });
          assert.equal(readFileSync(log, 'utf8'), `${copied}\n`);
        } finally {
          rmSync(dir, { recursive: true, force: true });
        }
      }
    });
  }

  test('every code above 127 comes back from Copy link as a token that types it again',
       { skip: noNative }, async () => {
    const raw = Array.from({ length: 128 }, (_, i) => `#${128 + i}`).join(' ');
    const dir = mkdtempSync(path.join(tmpdir(), 'wirebox-keys-'));
    let named;
    try {
      const log = path.join(dir, 'session.keys');
      nativeSnapshots('boxmove', [], { WIREBOX_KEYS: raw, WIREBOX_KEYLOG: log });
      named = readFileSync(log, 'utf8').trim().split(/\s+/).join(' ');
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    for (const keys of [raw, named]) {
      await page.goto(`${site.url}?program=boxmove&keys=${encodeURIComponent(keys)}&delay=0`);
      await waitForPageKeyWait(page, 129);
      assert.equal(await copiedKeys(page), named);
    }
  });

  test('a session typed on a Russian layout comes back from Copy link as the same codes',
       async () => {
    // Code 163, then 1, shows the first face; the code of г alone (not 3) leaves boxfaces running.
    await page.goto(`${site.url}?program=boxfaces&keys=%23163%201&delay=0`);
    await waitForPageKeyWait(page, 3);
    // The A key on a Russian layout, as the browser reports it.
    await page.evaluate(() => document.getElementById('picture').dispatchEvent(
      new KeyboardEvent('keydown', { key: 'ф', code: 'KeyA', bubbles: true, cancelable: true })));
    await waitForPageKeyWait(page, 4);
    const shown = await picture(page);
    const keys = await copiedKeys(page);
    assert.equal(keys, 'г 1 ф');
    const replay = await newPage(site.browser, { viewport: { width: 1280, height: 900 } });
    try {
      await replay.goto(`${site.url}?program=boxfaces&keys=${encodeURIComponent(keys)}&delay=0`);
      await waitForPageKeyWait(replay, 4);
      assert.equal(await replay.evaluate(() => document.body.dataset.state), 'running');
      assert.equal(difference(await picture(replay), shown), '');
      assert.equal(await copiedKeys(replay), keys);
    } finally {
      await replay.context().close();
    }
  });
});
