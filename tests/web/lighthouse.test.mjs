// Lighthouse's scores for the page and for a demo link that starts boxfaces, with its own
// throttling on a phone, as the thresholds the page has to keep; and the home screen's icons.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';

import { chromiumOnPath, readPng, site, siteForTests } from './helpers.mjs';

const opened = siteForTests();

const least = { performance: 0.95, accessibility: 1, 'best-practices': 1, seo: 1 };
// Performance depends on how busy the machine is while it is measured: a score under the
// threshold is measured again, up to this many times in all.
const tries = 3;

async function audit(url) {
  const chrome = await chromeLauncher.launch({
    chromePath: chromiumOnPath(),
    chromeFlags: ['--headless=new', '--no-sandbox', '--disable-gpu'],
  });
  try {
    const { lhr } = await lighthouse(url, {
      port: chrome.port, output: 'json', logLevel: 'error',
      onlyCategories: Object.keys(least),
    });
    assert.equal(lhr.runtimeError, undefined, lhr.runtimeError?.message);
    return lhr;
  } finally {
    await chrome.kill();
  }
}

function below(lhr) {
  return Object.entries(least)
    .filter(([category, score]) => !(lhr.categories[category].score >= score))
    .map(([category, score]) => {
      const failed = lhr.categories[category].auditRefs
        .filter(({ id, weight }) => weight > 0 && lhr.audits[id].score !== null &&
                                    lhr.audits[id].score < 1)
        .map(({ id }) => `${id} ${lhr.audits[id].displayValue ?? lhr.audits[id].score}`);
      return `${category} ${lhr.categories[category].score} < ${score}: ${failed.join(', ')}`;
    });
}

for (const [what, query] of [['the page', ''],
                             ['a demo link to boxfaces', '?program=boxfaces&keys=1%20x&delay=300']]) {
  test(`Lighthouse on ${what}: the scores and no layout shift`, { timeout: 300_000 }, async () => {
    let problems;
    for (let run = 0; run < tries; ++run) {
      const lhr = await audit(`${opened.url}${query}`);
      const shifted = (lhr.audits['layout-shifts'].details?.items ?? [])
        .map((item) => item.node?.snippet ?? '?');
      problems = [...below(lhr), ...shifted.map((snippet) => `shifted: ${snippet}`)];
      const onlySpeed = problems.every((problem) => problem.startsWith('performance'));
      if (problems.length === 0 || !onlySpeed) {
        break;
      }
    }
    assert.deepEqual(problems, []);
  });
}

test('a maskable icon: the whole square painted, the drawing inside the circle every shape keeps',
     () => {
  const manifest = JSON.parse(readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
  const icon = manifest.icons.find(({ purpose }) => purpose.split(' ').includes('maskable'));
  assert.ok(icon, 'the manifest has a maskable icon');
  const png = readPng(readFileSync(path.join(site, icon.src)));
  assert.equal(icon.sizes, `${png.width}x${png.height}`);
  assert.equal(png.colorType, 6, 'RGBA');
  const size = png.width;
  const at = (x, y) => png.pixels.slice((y * size + x) * 4, (y * size + x + 1) * 4).join(',');
  const backdrop = at(0, 0);
  const outside = [];
  for (let y = 0; y < size; ++y) {
    for (let x = 0; x < size; ++x) {
      const pixel = at(x, y);
      if (!pixel.endsWith(',255')) {
        outside.push(`(${x}, ${y}) is not opaque`);
      } else if (Math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) > 0.4 * size &&
                 pixel !== backdrop) {
        outside.push(`(${x}, ${y}) is drawn outside the safe circle`);
      }
    }
  }
  assert.deepEqual(outside.slice(0, 5), []);
});
