// The address says what runs: starting a program is a step in the history, Back returns to the
// list and ends the run, Forward and a reload start it again.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { newPage, siteForTests, start, waitForKeyWait, waitForState } from './helpers.mjs';

const site = siteForTests();
const desktop = { viewport: { width: 1280, height: 900 } };

async function running(page, name) {
  await page.waitForFunction((n) => document.body.dataset.state === 'running' &&
                                    document.body.dataset.program === n, name);
  await waitForKeyWait(page, 1);
}

async function blankCanvas(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return data.every((value) => value === 0);
  });
}

test('Back ends the run and shows the list; Forward and a reload start it again', async () => {
  const page = await newPage(site.browser, desktop);
  try {
    await page.goto(site.url);
    await start(page, 'cuberot');
    assert.equal(page.url(), `${site.url}?program=cuberot`);
    await page.keyboard.press('ArrowUp');
    await start(page, 'boxmove');
    assert.equal(page.url(), `${site.url}?program=boxmove`);
    // Start again runs the same address anew: no step of its own.
    await page.keyboard.press(' ');
    await waitForState(page, 'ended');
    await page.click('#again');
    await running(page, 'boxmove');
    const steps = await page.evaluate(() => history.length);

    await page.goBack();
    await running(page, 'cuberot');
    await page.goBack();
    await waitForState(page, 'idle');
    assert.equal(page.url(), site.url);
    assert.equal(await page.textContent('#screen-note'), 'Choose a program.');
    assert.ok(await blankCanvas(page), 'the last picture is gone');
    assert.equal(await page.isDisabled('#save'), true);
    assert.equal(await page.isHidden('#again'), true);
    assert.equal(await page.evaluate(() => document.getElementById('message').textContent.trim()),
                 '');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'cuberot',
                 'the focus is on the list, at the program that ran');

    await page.goForward();
    await running(page, 'cuberot');
    await page.reload();
    await running(page, 'cuberot');
    assert.equal(page.url(), `${site.url}?program=cuberot`);
    assert.equal(await page.evaluate(() => history.length), steps, 'no step was added');
  } finally {
    await page.context().close();
  }
});

test('a link in any case starts its program, with its keys, at the address in small letters',
     async () => {
  const page = await newPage(site.browser, desktop);
  try {
    await page.goto(`${site.url}?program=BoxMove&keys=Right%20Up&delay=20`);
    await running(page, 'boxmove');
    await waitForKeyWait(page, 3);
    assert.equal(page.url(), `${site.url}?program=boxmove&keys=Right%20Up&delay=20`);
    await start(page, 'boxgrow');
    await page.goBack();
    await running(page, 'boxmove');
    await waitForKeyWait(page, 3);
    assert.match(await page.textContent('#status-text'), /boxmove is running/);
  } finally {
    await page.context().close();
  }
});

test('Back while a program is still loading: nothing starts after all', async () => {
  // Without the offline copy, which would hand the program over at once.
  const page = await newPage(site.browser, { ...desktop, serviceWorkers: 'block' });
  try {
    await page.goto(site.url);
    // Hold the program's download until the page is back at the list.
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await page.route('**/boxscale.wasm', async (route) => {
      await held;
      await route.continue();
    });
    await page.click('li[data-program=boxscale] button');
    await waitForState(page, 'starting');
    await page.goBack();
    await waitForState(page, 'idle');
    const loaded = page.waitForEvent('requestfinished',
                                      (request) => request.url().endsWith('/boxscale.wasm'));
    release();
    await loaded;
    // Time for the program to start, were it still to.
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'idle');
    assert.equal(await page.evaluate(() => document.getElementById('picture').dataset.keyWaits),
                 undefined, 'the program never ran');
  } finally {
    await page.context().close();
  }
});
