// What to do is in view without scrolling on the screens a class has: the program list, the note
// on the empty picture, the message line with its English, and what the page says; buttons a
// finger can hit; and nothing moves when the message line or the page's words change.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { newPage, siteForTests, waitForKeyWait, waitForState } from './helpers.mjs';

const site = siteForTests();

const screens = [
  ['a laptop, 1366 × 768', { viewport: { width: 1366, height: 768 } }],
  ['a projector, 1280 × 720', { viewport: { width: 1280, height: 720 } }],
  ['a phone held upright', { viewport: { width: 390, height: 844 }, isMobile: true,
                             hasTouch: true, deviceScaleFactor: 3 }],
  ['a phone on its side', { viewport: { width: 844, height: 390 }, isMobile: true,
                            hasTouch: true, deviceScaleFactor: 3 }],
];

// The selectors whose boxes are not wholly inside the viewport, and the page's scroll.
async function outOfView(page, selectors) {
  return page.evaluate((list) => {
    const problems = [];
    if (window.scrollY !== 0 || document.documentElement.scrollWidth > window.innerWidth) {
      problems.push(`scrolled to ${window.scrollY}, ${document.documentElement.scrollWidth} wide`);
    }
    for (const selector of list) {
      for (const element of document.querySelectorAll(selector)) {
        const box = element.getBoundingClientRect();
        if (box.width === 0 || box.top < 0 || box.left < 0 ||
            box.bottom > window.innerHeight || box.right > window.innerWidth) {
          problems.push(`${selector} at ${box.left},${box.top}-${box.right},${box.bottom}`);
        }
      }
    }
    return problems;
  }, selectors);
}

// Sums the page's layout shifts that no input caused, from now on.
async function watchShifts(page) {
  await page.evaluate(() => {
    window.shifts = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (!entry.hadRecentInput) {
          window.shifts.push(...entry.sources.map((source) => source.node?.id ||
                                                   source.node?.className || '?'));
        }
      }
    }).observe({ type: 'layout-shift', buffered: true });
  });
}

for (const [screen, options] of screens) {
  describe(screen, () => {
    test('idle: the list and "Choose a program." on the picture, without scrolling', async () => {
      const page = await newPage(site.browser, options);
      try {
        await page.goto(site.url);
        assert.deepEqual(await outOfView(page, ['#programs button', '#screen-note', '#message',
                                                '#status']), []);
        assert.equal(await page.textContent('#screen-note'), 'Choose a program.');
        const note = await page.$eval('#screen-note', (element) => {
          const range = document.createRange();
          range.selectNodeContents(element);
          return range.getClientRects().length;
        });
        assert.equal(note, 1, 'the note is one line');
        if (options.hasTouch) {
          for (const box of await page.$$eval('#programs button, #controls button', (all) =>
            all.filter((button) => !button.hidden).map((button) => {
              const { width, height } = button.getBoundingClientRect();
              return { id: button.id || button.textContent, width, height };
            }))) {
            assert.ok(box.width >= 44 && box.height >= 44,
                      `${box.id} is ${box.width} × ${box.height} CSS px`);
          }
        }
      } finally {
        await page.context().close();
      }
    });

    test('a bad link: its error in view', async () => {
      const page = await newPage(site.browser, options);
      try {
        await page.goto(`${site.url}?program=cuberot&keys=Up%20Lfet`);
        await waitForState(page, 'ended');
        assert.match(await page.textContent('#status-text'), /"Lfet"/);
        assert.deepEqual(await outOfView(page, ['#programs button', '#status-text',
                                                '#status-link']), []);
      } finally {
        await page.context().close();
      }
    });

    test('a demo link: the message line in English in view, and nothing shifts as it changes',
         async () => {
      const page = await newPage(site.browser, options);
      try {
        await page.goto(`${site.url}?program=boxfaces&keys=1%20x%20x&delay=200`);
        await watchShifts(page);
        await waitForKeyWait(page, 4);
        await page.waitForFunction(() => document.getElementById('message-english').textContent
          .startsWith('Specify'));
        assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
        // On a phone the page may scroll to the picture and its pad: the message line is in
        // view either way.
        await page.evaluate(() => window.scrollTo(0, 0));
        assert.deepEqual(await outOfView(page, ['#message-english', '#status-text']), []);
        assert.deepEqual(await page.evaluate(() => window.shifts), [], 'nothing moved');
      } finally {
        await page.context().close();
      }
    });
  });
}
