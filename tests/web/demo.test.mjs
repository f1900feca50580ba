// Demo links that play a key script, Copy link for the keys of a run, and Record.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { readGif } from './gif.mjs';
import {
  difference, downloaded, enlarged, keyWaits, nativeSnapshots, newPage, noNative, palette,
  picture, press, siteForTests, start, waitForState,
} from './helpers.mjs';

const desktop = { viewport: { width: 1280, height: 900 } };

const site = siteForTests();

// The recording's structure, and its last frame against the picture the page shows.
function checkRecording(bytes, shown, frameCount) {
  const gif = readGif(bytes);
  assert.deepEqual([gif.width, gif.height], [1400, 1050], 'the 4:3 shape of pictures for people');
  assert.deepEqual(gif.palette?.slice(0, 16), palette);
  assert.equal(gif.frames.length, frameCount, 'one frame per picture shown');
  assert.equal(difference(gif.shown, enlarged(shown)), '', 'the last frame is the picture');
  return gif;
}

describe('Record', () => {
  let page;

  before(async () => {
    page = await newPage(site.browser, desktop);
    await page.goto(site.url);
  });

  after(async () => {
    await page?.context().close();
  });

  test('Record, keys, Stop recording: a GIF of each picture shown meanwhile', async () => {
    await start(page, 'boxmove');
    assert.equal(await page.isEnabled('#record'), true);
    await page.click('#record');
    assert.equal(await page.textContent('#record'), 'Stop recording');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'picture',
                 'the keyboard goes back to the picture');
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowUp']) {
      await press(page, key);
    }
    const shown = await picture(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#record')]);
    assert.match(download.suggestedFilename(), /^boxmove-\d{8}-\d{6}\.gif$/);
    assert.equal(await page.textContent('#record'), 'Record');
    const gif = checkRecording(await downloaded(download), shown, 4);
    assert.ok(gif.frames.slice(0, -1).every(({ delayCs }) => delayCs > 0),
              'every frame but the last lasts as long as it was shown');
  });

  test('the end of the program completes the recording, and the page downloads it', async () => {
    await page.click('#record');
    await press(page, 'ArrowDown');
    const shown = await picture(page);
    const [download] = await Promise.all([page.waitForEvent('download'),
                                          page.keyboard.press(' ')]);
    await waitForState(page, 'ended');
    assert.match(download.suggestedFilename(), /^boxmove-\d{8}-\d{6}\.gif$/);
    checkRecording(await downloaded(download), shown, 2);
    assert.equal(await page.isDisabled('#record'), true);
  });
});

// Polls the canvas until it shows `expected`; the difference left, '' when it does.
async function waitForPicture(page, expected, timeoutMs = 15000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const left = difference(await picture(page), expected);
    if (left === '' || Date.now() > until) {
      return left;
    }
    await page.waitForTimeout(100);
  }
}

const arrows = { Up: [0, 0x48], Down: [0, 0x50], Left: [0, 0x4b], Right: [0, 0x4d] };

describe('demo links', () => {
  test('a link starts its program, plays its script and ends on the picture headless gives',
       { skip: noNative }, async () => {
    const page = await newPage(site.browser, desktop);
    try {
      await page.goto(`${site.url}?program=cuberot&keys=Up*8%20Left*8&delay=30`);
      await page.waitForFunction(() => document.body.dataset.program === 'cuberot');
      const codes = [...Array(8).fill(arrows.Up), ...Array(8).fill(arrows.Left)].flat();
      const native = nativeSnapshots('cuberot', codes);
      assert.equal(await waitForPicture(page, native.pictures.at(-1)), '');
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
      // Then the keyboard takes over.
      await page.keyboard.press('ArrowRight');
      const more = nativeSnapshots('cuberot', [...codes, ...arrows.Right]);
      assert.equal(await waitForPicture(page, more.pictures.at(-1)), '');
    } finally {
      await page.context().close();
    }
  });

  test('a pad key pressed while the script plays stops it; Copy link then holds both',
       { skip: noNative }, async () => {
    const page = await newPage(site.browser, { viewport: { width: 390, height: 844 },
                                               isMobile: true, hasTouch: true });
    try {
      await page.goto(`${site.url}?program=boxmove&keys=Right*20&delay=150`);
      await page.waitForFunction(() => document.body.dataset.state === 'running');
      await page.waitForTimeout(700);
      await page.tap('#pad .pad-key[data-key="up"]');
      await page.waitForTimeout(800);
      await page.click('#copy-link');
      // The log writes a repeated key once with its count: Right*5.
      const keys = new URL(await page.inputValue('#link')).searchParams.get('keys').split(' ')
        .flatMap((token) => {
          const [, key, count] = token.match(/^(.+?)(?:\*(\d+))?$/);
          return Array(Number(count ?? 1)).fill(key);
        });
      const rights = keys.filter((key) => key === 'Right').length;
      assert.ok(rights >= 1 && rights < 20, `${rights} of the script's keys before the tap`);
      assert.deepEqual(keys, [...Array(rights).fill('Right'), 'Up'], 'nothing after the tap');
      const native = nativeSnapshots('boxmove',
                                     [...Array(rights).fill(arrows.Right), arrows.Up].flat());
      assert.equal(difference(await picture(page), native.pictures.at(-1)), '');
    } finally {
      await page.context().close();
    }
  });

  // The sentence from the program's own error; `without` is the page it offers instead.
  const bad = [
    ['a bad token', 'program=cuberot&keys=Up%20Lfet', { WIREBOX_KEYS: 'Up Lfet' },
     /^cuberot did not start\. The 2nd word of the link's keys, "Lfet", is not a key: the keys are .+\.$/,
     '?program=cuberot'],
    ['a bad delay', 'program=boxmove&keys=Up&delay=soon',
     { WIREBOX_KEYS: 'Up', WIREBOX_KEY_DELAY_MS: 'soon' },
     /^boxmove did not start\. The link's delay, "soon", is not a whole number of milliseconds from 0 to 60000\.$/,
     '?program=boxmove&keys=Up'],
  ];
  for (const [what, query, env, sentence, without] of bad) {
    test(`${what}: a sentence that names it, nothing started, and the page without it offered`,
         { skip: noNative }, async () => {
      const program = new URLSearchParams(query).get('program');
      const native = nativeSnapshots(program, [], env);
      assert.equal(native.status, 2);
      assert.deepEqual(native.pictures, [], 'natively too, no screen opens');
      const page = await newPage(site.browser, desktop);
      try {
        await page.goto(`${site.url}?${query}`);
        await waitForState(page, 'ended');
        const said = await page.textContent('#status-text');
        assert.match(said, sentence);
        assert.ok(!said.includes('wirebox:') && !said.includes('WIREBOX_'), `not raw: ${said}`);
        assert.equal(await page.textContent('[role=status]'), said, 'and read out');
        assert.equal(await keyWaits(page), 0, 'the program never waited for a key');
        assert.ok((await picture(page)).every((value) => value === 0), 'the canvas stays blank');
        assert.equal(await page.isHidden('#again'), true);
        assert.equal(await page.isDisabled('#save'), true);
        assert.equal(await page.isDisabled('#copy-link'), true);
        assert.equal(await page.getAttribute('#status-link', 'href'), `${site.url}${without}`);
        await page.click('#status-link');
        await page.waitForFunction((n) => document.body.dataset.state === 'running' &&
                                          document.body.dataset.program === n, program);
      } finally {
        await page.context().close();
      }
    });
  }

  test('a link to a program the page does not have says so and starts nothing', async () => {
    const page = await newPage(site.browser, desktop);
    try {
      await page.goto(`${site.url}?program=Cubes&keys=Up`);
      await page.waitForFunction(() => document.getElementById('status-text').textContent !== '');
      assert.match(await page.textContent('#status-text'),
                   /a program called "Cubes", which this page does not have/);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'idle');
      assert.equal(await page.getAttribute('#status-link', 'href'), site.url);
    } finally {
      await page.context().close();
    }
  });
});

describe('Copy link', () => {
  test('gives the link of the keys typed so far, which plays them again', async () => {
    const context = await site.browser.newContext({ ...desktop,
                                                    permissions: ['clipboard-read',
                                                                  'clipboard-write'] });
    try {
      const page = await context.newPage();
      await page.goto(site.url);
      await start(page, 'boxmove');
      for (const key of ['ArrowRight', 'ArrowRight', 'ArrowUp', 'x', 'ArrowLeft']) {
        await press(page, key);
      }
      const shown = await picture(page);
      await page.click('#copy-link');
      const link = await page.inputValue('#link');
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link);
      assert.ok(link.startsWith(`${site.url}?program=boxmove&keys=`), link);
      assert.match(await page.textContent('#status-text'), /copied/);

      const replay = await context.newPage();
      await replay.goto(link.replace('?', '?delay=20&'));
      await replay.waitForFunction(() => document.body.dataset.program === 'boxmove');
      assert.equal(await waitForPicture(replay, shown), '');
    } finally {
      await context.close();
    }
  });
});
