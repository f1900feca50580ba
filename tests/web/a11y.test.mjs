// The page for people who use a screen reader or the keyboard alone: the message line as text
// that is read out, labels, visible focus in a sensible order, and axe-core's checks.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, describe, test } from 'node:test';

import {
  builtPrograms, keyWaits, newPage, press, siteForTests, start, waitForKeyWait, waitForState,
} from './helpers.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
                               'utf8');

const site = siteForTests();

// axe-core's serious and critical findings, one line each.
async function seriousViolations(page) {
  if (!await page.evaluate(() => 'axe' in window)) {
    await page.addScriptTag({ content: axeSource });
  }
  const violations = await page.evaluate(async () => {
    const results = await window.axe.run(document, { resultTypes: ['violations'] });
    return results.violations.map(({ id, impact, nodes }) => ({
      id, impact, targets: nodes.map((node) => node.target.join(' ')),
    }));
  });
  return violations.filter(({ impact }) => impact === 'serious' || impact === 'critical')
    .map(({ id, impact, targets }) => `${impact} ${id}: ${targets.join(', ')}`);
}

async function message(page) {
  return page.evaluate(() => ({
    russian: document.getElementById('message-text').textContent.replace(/\s+/g, ' ').trim(),
    english: document.getElementById('message-english').textContent,
  }));
}

for (const [device, options] of [
  ['a desktop', { viewport: { width: 1280, height: 900 } }],
  ['a phone', { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true }],
]) {
  test(`axe-core on ${device}: nothing serious idle, running and ended`, async () => {
    const page = await newPage(site.browser, options);
    try {
      await page.goto(site.url);
      assert.deepEqual(await seriousViolations(page), [], 'idle');
      await start(page, 'boxfaces');
      assert.deepEqual(await seriousViolations(page), [], 'running');
      await page.keyboard.press('3');
      await waitForState(page, 'ended');
      assert.deepEqual(await seriousViolations(page), [], 'ended');
      assert.equal(await page.textContent('[role=status]'), 'boxfaces has ended (exit status 0).',
                   'the end is read out');
    } finally {
      await page.context().close();
    }
  });
}

describe('the message line as text', () => {
  let page;

  before(async () => {
    page = await newPage(site.browser, { viewport: { width: 1280, height: 900 } });
    await page.goto(site.url);
  });

  after(async () => {
    await page?.context().close();
  });

  test('is a live region beside the picture, in Russian marked as such', async () => {
    const region = await page.$eval('#message', (element) => ({
      live: element.getAttribute('aria-live'),
      atomic: element.getAttribute('aria-atomic'),
      language: element.querySelector('#message-text').lang,
      describes: document.getElementById('picture').getAttribute('aria-describedby'),
    }));
    assert.deepEqual(region, { live: 'polite', atomic: 'true', language: 'ru',
                               describes: 'message' });
  });

  test('boxfaces: each of its messages, with its English', { skip: !builtPrograms.includes('boxfaces') && 'boxfaces is not built' }, async () => {
    await start(page, 'boxfaces');
    assert.deepEqual(await message(page), {
      russian: 'Задайте лицевую грань 1.abcd 2.efgh 3.Выход (1/2/3)? :',
      english: 'Specify the front face: 1. abcd, 2. efgh, 3. Exit (1/2/3)?',
    });
    await press(page, '1');
    assert.deepEqual(await message(page), {
      russian: 'Закрашивание - любая клавиша', english: 'Filling: press any key',
    });
    await press(page, 'x');
    assert.deepEqual(await message(page), {
      russian: 'Нажмите любую клавишу', english: 'Press any key',
    });
    await press(page, 'x');
    assert.equal((await message(page)).english,
                 'Specify the front face: 1. abcd, 2. efgh, 3. Exit (1/2/3)?');
  });

  test('cuberot: its message once, not again at every redraw; boxgrow: none', async () => {
    await start(page, 'cuberot');
    assert.deepEqual(await message(page), {
      russian: 'Для выхода в DOS нажмите ПРОБЕЛ', english: 'To exit to DOS, press SPACE',
    });
    await page.evaluate(() => {
      window.messageChanges = 0;
      new MutationObserver(() => { window.messageChanges += 1; })
        .observe(document.getElementById('message'),
                 { subtree: true, childList: true, characterData: true });
    });
    for (const key of ['ArrowUp', 'ArrowLeft', 'a']) {
      await press(page, key);
    }
    assert.equal(await page.evaluate(() => window.messageChanges), 0);
    await start(page, 'boxgrow');
    assert.deepEqual(await message(page), { russian: '', english: '' });
  });
});

describe('the keyboard alone', () => {
  test('reaches every control in order, with its focus visible', async () => {
    const page = await newPage(site.browser, { viewport: { width: 1280, height: 900 } });
    try {
      await page.goto(site.url);
      await page.click('#pad-toggle');
      await page.focus('li[data-program=cuberot] button');
      await page.keyboard.press('Enter');
      await waitForKeyWait(page, 1);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'picture',
                   'a started program has the keyboard');
      const controls = await page.$$eval('#controls button:not([hidden]):not([disabled])',
                                         (all) => all.map((button) => button.id));
      const expected = ['up', 'left', 'down', 'right', 'w', 'a', 'z', 's', 'space', ...controls];
      const said = await page.textContent('[role=status]');
      const order = [];
      while (order.length < expected.length) {
        await page.keyboard.press('Tab');
        order.push(await page.evaluate(() => {
          const element = document.activeElement;
          // The focus ring is the element's own, or the picture's frame.
          const ringed = element.id === 'picture' ? element.parentElement : element;
          const style = getComputedStyle(ringed);
          return {
            name: element.dataset.key ?? element.id,
            ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
          };
        }));
      }
      assert.deepEqual(controls.slice(-2), ['copy-link', 'pad-toggle']);
      assert.deepEqual(order.map(({ name }) => name), expected);
      for (const { name, ring } of order) {
        assert.ok(ring, `${name} shows that it has the focus`);
      }
      assert.equal(await page.textContent('[role=status]'), said,
                   'moving the focus is not read out as news');
      // Back to the picture, whose frame shows that it takes the keys.
      await page.focus('#picture');
      assert.notEqual(await page.$eval('#screen', (screen) => getComputedStyle(screen).outlineStyle),
                      'none');
      // The end moves the focus to starting the program again.
      await page.keyboard.press(' ');
      await waitForState(page, 'ended');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
    } finally {
      await page.context().close();
    }
  });
});
