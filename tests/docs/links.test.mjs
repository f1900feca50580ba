// Every relative link of the README and of docs/ leads to a file that exists and, with a
// fragment, to a heading of that page, as the code host renders them; every page of docs/ is
// reachable from the README.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// The text outside code, where a link is a link: fenced blocks and inline code spans go.
function prose(markdown) {
  return markdown.replace(/^(```|~~~)[^\n]*\n[\s\S]*?^\1[^\n]*$/gm, '').replace(/`[^`\n]*`/g, '');
}

// A heading's anchor as the code host makes it: lower case, punctuation and symbols dropped,
// each space a hyphen; a repeated anchor gets -1, -2, ...
function anchors(markdown) {
  const seen = new Map();
  const result = new Set();
  for (const [, text] of prose(markdown).matchAll(/^#{1,6}[ \t]+(.+?)[ \t#]*$/gm)) {
    const base = text
      .replace(/<[^>]*>/g, '')
      .toLowerCase()
      .replace(/[^\p{L}\p{M}\p{N}\p{Pc} -]/gu, '')
      .replace(/ /g, '-');
    const count = seen.get(base) ?? 0;
    seen.set(base, count + 1);
    result.add(count === 0 ? base : `${base}-${count}`);
  }
  return result;
}

function links(markdown) {
  const text = prose(markdown);
  const targets = [...text.matchAll(/\]\(([^)\s]+)(?:\s+"[^"]*")?\)/g)].map((m) => m[1]);
  targets.push(...[...text.matchAll(/<img\b[^>]*\bsrc="([^"]+)"/g)].map((m) => m[1]));
  return targets.filter((target) => !/^[a-z][a-z0-9+.-]*:/i.test(target));
}

// One line per link of `file` (a path from `base`) that leads nowhere. `files` reads the tree;
// the tests give it pages of their own.
const tree = { read: (path) => readFileSync(path, 'utf8'), exists: existsSync, isPage: (path) => statSync(path).isFile() && path.endsWith('.md') };

function brokenLinks(base, file, files = tree) {
  const problems = [];
  for (const link of links(files.read(join(base, file)))) {
    const [path, fragment] = link.split('#', 2);
    const target = path === '' ? join(base, file) : resolve(base, dirname(file), decodeURI(path));
    if (relative(base, target).startsWith('..')) {
      problems.push(`${file}: ${link} leads out of the tree`);
    } else if (!files.exists(target)) {
      problems.push(`${file}: ${link}: there is no ${relative(base, target)}`);
    } else if (fragment !== undefined && !files.isPage(target)) {
      problems.push(`${file}: ${link}: only a page's headings have anchors`);
    } else if (fragment !== undefined && !anchors(files.read(target)).has(fragment)) {
      problems.push(`${file}: ${link}: ${relative(base, target)} has no heading "#${fragment}"`);
    }
  }
  return problems;
}

const pages = ['README.md', ...readdirSync(join(root, 'docs')).filter((f) => f.endsWith('.md')).map((f) => `docs/${f}`)];

test('every link of the README and of docs/ leads to a file and a heading that exist', () => {
  assert.deepEqual(pages.flatMap((page) => brokenLinks(root, page)), []);
});

test('every page of docs/ is linked from the README', () => {
  const linked = new Set(links(readFileSync(join(root, 'README.md'), 'utf8')).map((l) => l.split('#')[0]));
  assert.deepEqual(pages.filter((page) => page !== 'README.md' && !linked.has(page)), []);
});

test('a missing file, a missing heading and a link out of the tree are found, nothing else', () => {
  const pages = {
    '/t/README.md': '# Top\n## Pictures: 1400 × 1050\n## Top\n[a](docs/x.md#top-1) [b](#pictures-1400--1050) `[c](no.md)`\n',
    '/t/docs/x.md': '# Top\n## Top\n[d](../README.md#top-1) [e](../README.md#top-2) [f](y.md) [g](../../etc/passwd)\n' +
      '<img src="x.png">\n```\n[h](z.md)\n```\n',
    '/t/docs/x.png': '',
  };
  const files = { read: (path) => pages[path], exists: (path) => path in pages, isPage: (path) => path.endsWith('.md') };
  assert.deepEqual(brokenLinks('/t', 'README.md', files), []);
  assert.deepEqual(brokenLinks('/t', 'docs/x.md', files), [
    'docs/x.md: ../README.md#top-2: README.md has no heading "#top-2"',
    'docs/x.md: y.md: there is no docs/y.md',
    'docs/x.md: ../../etc/passwd leads out of the tree',
  ]);
});
