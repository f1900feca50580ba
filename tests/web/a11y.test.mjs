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
      assert.equal(await page.textContent('[role=status]'), 'boxfaces has ended.',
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
                               describes: 'message-english' });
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

// Cyrillic text outside lang="ru", or in what describes the picture.
async function unmarkedRussian(page) {
  return page.evaluate(() => {
    const found = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (/[\u0400-\u04ff]/.test(node.data) &&
          node.parentElement.closest('[lang]')?.lang !== 'ru') {
        found.push(node.data);
      }
    }
    const picture = document.getElementById('picture');
    const description = picture.getAttribute('aria-describedby').split(' ')
      .map((id) => document.getElementById(id).textContent).join(' ');
    if (/[\u0400-\u04ff]/.test(description + picture.getAttribute('aria-label'))) {
      found.push(`the picture's description: ${description}`);
    }
    return found;
  });
}

describe('what a screen reader says', () => {
  test('Cyrillic in what the page says is marked as Russian', async () => {
    const page = await newPage(site.browser, { viewport: { width: 1280, height: 900 } });
    try {
      // The program's reason names the keys, with ф as an example of one character.
      await page.goto(`${site.url}?program=boxmove&keys=Up%20Lfet`);
      await waitForState(page, 'ended');
      assert.match(await page.textContent('[role=status]'), /ф/);
      assert.deepEqual(await unmarkedRussian(page), []);
    } finally {
      await page.context().close();
    }
  });

  test('no empty message line, Russian marked wherever it is, hints shown only, and the ' +
       'hint follows the focus', { skip: !builtPrograms.includes('boxfaces') && 'boxfaces is not built' }, async () => {
    const page = await newPage(site.browser, { viewport: { width: 1280, height: 900 } });
    try {
      await page.goto(site.url);
      // Every state the message line's live region goes through.
      await page.evaluate(() => {
        const region = document.getElementById('message');
        window.regionTexts = [];
        new MutationObserver(() => {
          window.regionTexts.push(region.textContent.replace(/\s+/g, ' ').trim());
        }).observe(region, { subtree: true, childList: true, characterData: true });
      });
      await start(page, 'boxfaces');
      assert.equal(await page.textContent('[role=status]'), 'boxfaces is running.');
      assert.equal(await page.textContent('#status-text'),
                   'boxfaces is running: the picture has the keyboard.');
      await page.focus('#save');
      assert.equal(await page.textContent('#status-text'),
                   'boxfaces is running: click the picture to give it the keyboard.');
      assert.equal(await page.textContent('[role=status]'), 'boxfaces is running.',
                   'the hint is not read out');

      assert.deepEqual(await unmarkedRussian(page), []);

      await page.focus('#picture');
      await page.keyboard.press('3');
      await waitForState(page, 'ended');
      await page.click('#again');
      await waitForKeyWait(page, 1);
      await page.goBack();
      await waitForState(page, 'idle');
      const texts = await page.evaluate(() => window.regionTexts);
      assert.ok(texts.length > 0);
      for (const text of texts) {
        assert.ok(text === '' || /^Message line: \S/.test(text), `announced: "${text}"`);
      }
    } finally {
      await page.context().close();
    }
  });
});
