// The key pad on a phone: thumb-sized keys that give the programs exactly the pictures their
// keys give natively, a held key that repeats, and the picture with the pad on one screen.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  builtPrograms, difference, keyWaits, newPage, nativeSnapshots, noNative, picture,
  siteForTests, start, waitForKeyWait, waitForState,
} from './helpers.mjs';

// The codes each pad key gives a program: what the physical key gives.
const codes = {
  up: [0, 0x48], down: [0, 0x50], left: [0, 0x4b], right: [0, 0x4d], space: [0x20],
  a: [0x61], s: [0x73], w: [0x77], z: [0x7a], 1: [0x31], 2: [0x32], 3: [0x33],
};

// The pad of each program, and taps that go through every key but the last one's end.
const pads = {
  cuberot: { keys: ['up', 'left', 'down', 'right', 'w', 'a', 'z', 's', 'space'],
             taps: ['up', 'up', 'left', 'right', 'down', 'a', 'w', 'w', 's', 'z', 'left'] },
  boxmove: { keys: ['up', 'left', 'down', 'right', 'space'],
             taps: ['right', 'right', 'up', 'left', 'down', 'down'] },
  boxfaces: { keys: ['1', '2', '3', 'space'],
              taps: ['1', 'space', 'space', '2', 'space', 'space', 'space'] },
  boxgrow: { keys: ['space'], taps: ['space', 'space', 'space', 'space', 'space', 'space'] },
  boxscale: { keys: ['space'], taps: ['space', 'space', 'space', 'space', 'space', 'space'] },
};

const devices = [
  ['a phone held upright', { width: 390, height: 844 }, 3],
  ['a phone on its side', { width: 844, height: 390 }, 3],
  ['a tablet on its side', { width: 1024, height: 768 }, 2],
];

const site = siteForTests();

async function tap(page, key) {
  const waits = await keyWaits(page);
  await page.tap(`#pad .pad-key[data-key="${key}"]`);
  await waitForKeyWait(page, waits + 1);
}

// Every box inside the viewport, with the page not wider than the screen.
async function onScreen(page, selectors) {
  return page.evaluate((list) => {
    const problems = [];
    if (document.documentElement.scrollWidth > window.innerWidth) {
      problems.push(`the page is ${document.documentElement.scrollWidth} px wide`);
    }
    for (const selector of list) {
      const box = document.querySelector(selector).getBoundingClientRect();
      if (box.width === 0 || box.top < 0 || box.left < 0 || box.bottom > window.innerHeight ||
          box.right > window.innerWidth) {
        problems.push(`${selector} at ${box.left},${box.top}-${box.right},${box.bottom}`);
      }
    }
    return problems;
  }, selectors);
}

for (const [device, viewport, deviceScaleFactor] of devices) {
  describe(device, () => {
    let page;

    before(async () => {
      page = await newPage(site.browser, { viewport, deviceScaleFactor, isMobile: true,
                                           hasTouch: true });
      await page.goto(site.url);
    });

    after(async () => {
      await page?.context().close();
    });

    for (const [name, { keys, taps }] of Object.entries(pads)) {
      test(`${name}: its keys on the pad, every picture as typed natively, all on screen`,
           { skip: (!builtPrograms.includes(name) && `${name} is not built`) || noNative },
           async () => {
        await start(page, name);
        assert.equal(await page.isVisible('#pad'), true, 'the pad shows on a touch screen');
        const shown = await page.$$eval('#pad .pad-key', (all) => all.map((key) => {
          const box = key.getBoundingClientRect();
          return { key: key.dataset.key, width: box.width, height: box.height,
                   label: key.getAttribute('aria-label') };
        }));
        assert.deepEqual(shown.map(({ key }) => key).sort(), [...keys].sort());
        for (const key of shown) {
          assert.ok(key.width >= 44 && key.height >= 44,
                    `${key.key} is ${key.width} × ${key.height} CSS px`);
          assert.ok(key.label, `${key.key} has a label`);
        }
        assert.deepEqual(await onScreen(page, ['#picture', '#pad']), []);

        const native = nativeSnapshots(name, taps.flatMap((key) => codes[key]));
        const pictures = [await picture(page)];
        for (const key of taps) {
          await tap(page, key);
          pictures.push(await picture(page));
        }
        // A native snapshot at every key wait: an arrow's two codes make two of them.
        let wait = 0;
        pictures.forEach((shownPicture, i) => {
          assert.equal(difference(shownPicture, native.pictures[wait]), '',
                       `${name}, picture ${i} (after ${taps.slice(0, i).join(' ')})`);
          wait += i < taps.length ? codes[taps[i]].length : 0;
        });
        assert.equal(await page.evaluate(() => window.scrollX), 0);
      });
    }
  });
}

describe('the pad beside the keyboard', () => {
  let page;

  before(async () => {
    page = await newPage(site.browser, { viewport: { width: 390, height: 844 }, isMobile: true,
                                         hasTouch: true });
    await page.goto(site.url);
  });

  after(async () => {
    await page?.context().close();
  });

  test('a held key repeats after a first delay, and stops when let go', { skip: noNative },
       async () => {
    await start(page, 'boxmove');
    const key = await page.$('#pad .pad-key[data-key="right"]');
    const box = await key.boundingBox();
    const touch = await page.context().newCDPSession(page);
    const point = [{ x: box.x + box.width / 2, y: box.y + box.height / 2 }];
    const waits = await keyWaits(page);
    await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
    await page.waitForTimeout(300);
    assert.equal(await keyWaits(page) - waits, 1, 'one key at once, no repeat yet');
    await page.waitForTimeout(1200);
    await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.waitForTimeout(100);
    const held = await keyWaits(page) - waits;
    await page.waitForTimeout(400);
    assert.equal(await keyWaits(page) - waits, held, 'nothing more after letting go');
    const presses = held;
    assert.ok(presses >= 10 && presses <= 60, `${presses} presses in 1.5 s`);
    const native = nativeSnapshots('boxmove', Array(presses).fill([0, 0x4d]).flat());
    assert.equal(difference(await picture(page), native.pictures.at(-1)), '');
  });

  test('the keyboard works alongside the pad, and a pad key can be pressed by keyboard',
       { skip: noNative }, async () => {
    await start(page, 'boxmove');
    await page.focus('#picture');
    let waits = await keyWaits(page);
    await page.keyboard.press('ArrowUp');
    await waitForKeyWait(page, waits + 1);
    await tap(page, 'left');
    waits = await keyWaits(page);
    await page.focus('#pad .pad-key[data-key="down"]');
    await page.keyboard.press('Enter');
    await waitForKeyWait(page, waits + 1);
    await page.waitForTimeout(200);
    assert.equal(await keyWaits(page), waits + 1, 'Enter on a pad key is that key, once');
    const native = nativeSnapshots('boxmove', [0, 0x48, 0, 0x4b, 0, 0x50]);
    assert.equal(difference(await picture(page), native.pictures.at(-1)), '');
  });

  test('space on the pad ends the program; the pad then sends nothing', async () => {
    await page.tap('#pad .pad-key[data-key="space"]');
    await waitForState(page, 'ended');
    assert.equal(await page.isDisabled('#pad .pad-key[data-key="right"]'), true);
  });
});

describe('a desktop', () => {
  test('shows the pad on request, and remembers it', async () => {
    const page = await newPage(site.browser, { viewport: { width: 1280, height: 900 } });
    try {
      await page.goto(site.url);
      await start(page, 'boxmove');
      assert.equal(await page.isVisible('#pad'), false, 'no pad where there is a mouse');
      assert.equal(await page.textContent('#pad-toggle'), 'Show key pad');
      assert.equal(await page.getAttribute('#pad-toggle', 'aria-expanded'), 'false');
      await page.click('#pad-toggle');
      assert.equal(await page.isVisible('#pad .pad-key[data-key="up"]'), true);
      assert.equal(await page.textContent('#pad-toggle'), 'Hide key pad');
      assert.equal(await page.getAttribute('#pad-toggle', 'aria-expanded'), 'true');
      await page.reload();
      await start(page, 'boxmove');
      assert.equal(await page.isVisible('#pad .pad-key[data-key="up"]'), true);
      const waits = await keyWaits(page);
      await page.click('#pad .pad-key[data-key="right"]');
      await waitForKeyWait(page, waits + 1);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'picture',
                   'clicking a pad key leaves the keyboard with the picture');
    } finally {
      await page.context().close();
    }
  });
});
