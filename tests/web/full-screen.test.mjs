// Full screen by its button, by F11 and by Alt+Enter in the picture; Esc or the button leaves it.
// It holds the picture with the message line, and on a phone the pad too.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { keyWaits, newPage, siteForTests, start, waitForKeyWait } from './helpers.mjs';

const site = siteForTests();

// The button's words follow the browser's fullscreenchange event, which comes a frame after
// document.fullscreenElement changes.
async function buttonSays(page, words) {
  await page.waitForFunction((words) => document.getElementById('full-screen').textContent === words,
                             words);
}

async function fullScreen(page) {
  return page.evaluate(() => document.fullscreenElement?.id ?? null);
}

// The boxes of the picture and the pad, and whether both are inside the viewport.
async function shown(page) {
  return page.evaluate(() => {
    const inside = (box) => box.width > 0 && box.top >= 0 && box.left >= 0 &&
                            box.bottom <= window.innerHeight && box.right <= window.innerWidth;
    const picture = document.getElementById('picture').getBoundingClientRect();
    const pad = document.getElementById('pad').getBoundingClientRect();
    return { width: picture.width, picture: inside(picture), pad: inside(pad),
             button: document.getElementById('full-screen').textContent };
  });
}

test('on a desktop: the button, Esc, F11 and the button again; no key reaches the program',
     async () => {
  const page = await newPage(site.browser, { viewport: { width: 1280, height: 720 } });
  try {
    await page.goto(site.url);
    assert.equal(await page.isDisabled('#full-screen'), true, 'nothing to show yet');
    await start(page, 'boxmove');
    const before = await shown(page);
    const waits = await keyWaits(page);
    await page.click('#full-screen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    assert.equal(await fullScreen(page), 'screen-area');
    await buttonSays(page, 'Leave full screen');
    const full = await shown(page);
    assert.ok(full.picture && full.width > before.width,
              `the picture grows from ${before.width} to ${full.width} px and stays whole`);
    await page.focus('#picture');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await buttonSays(page, 'Full screen');
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.click('#full-screen');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.focus('#picture');
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'screen-area');
    await page.keyboard.press('Alt+Enter');
    await page.waitForFunction(() => document.fullscreenElement === null);
    assert.equal(await keyWaits(page), waits, 'Esc and F11 were the page\'s, not the program\'s');
  } finally {
    await page.context().close();
  }
});

for (const [how, viewport] of [['upright', { width: 390, height: 844 }],
                               ['on its side', { width: 844, height: 390 }]]) {
  test(`on a phone ${how}: the pad stays on the screen with the picture`, async () => {
    const page = await newPage(site.browser, { viewport, isMobile: true, hasTouch: true });
    try {
      await page.goto(site.url);
      await start(page, 'cuberot');
      await page.tap('#full-screen');
      await page.waitForFunction(() => document.fullscreenElement !== null);
      const full = await shown(page);
      assert.ok(full.picture && full.pad, `picture and pad both in view: ${JSON.stringify(full)}`);
      const waits = await keyWaits(page);
      await page.tap('#pad .pad-key[data-key="up"]');
      await waitForKeyWait(page, waits + 1);
      await page.tap('#full-screen');
      await page.waitForFunction(() => document.fullscreenElement === null);
    } finally {
      await page.context().close();
    }
  });
}
