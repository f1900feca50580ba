// node minify.mjs FILE [OUT]: writes FILE minified to OUT, or in place without one: JavaScript
// with Terser, CSS with clean-css (Debian's node-terser and node-clean-css, found on NODE_PATH),
// HTML and the manifest without their comments and spare white space.
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const [file, out = file] = process.argv.slice(2);
const require = createRequire(import.meta.url);

async function javascript(text) {
  const { minify } = require('terser');
  const result = await minify(text, {
    module: true,
    ecma: 2020,
    compress: { passes: 2 },
    mangle: true,
  });
  return result.code;
}

function css(text) {
  const CleanCSS = require('clean-css');
  const result = new CleanCSS({ level: 2 }).minify(text);
  if (result.errors.length > 0) {
    throw new Error(result.errors.join('; '));
  }
  return result.styles;
}

// Runs of white space are one space to a browser everywhere outside the elements below, which
// the page does not have; a page that gains one must be minified otherwise.
function html(text) {
  if (/<(pre|textarea)\b|<script\b[^>]*>[^<]/i.test(text)) {
    throw new Error('the page has text whose white space counts');
  }
  return text.replace(/<!--[\s\S]*?-->/g, '').replace(/\s+/g, ' ').trim();
}

const minifiers = {
  '.js': javascript,
  '.mjs': javascript,
  '.css': css,
  '.html': html,
  '.webmanifest': (text) => JSON.stringify(JSON.parse(text)),
};

const minifier = minifiers[path.extname(file)];
if (!minifier) {
  throw new Error(`no minifier for ${file}`);
}
const text = await minifier(readFileSync(file, 'utf8'));
// A build stopped midway leaves the old file or none, never half a minified one.
writeFileSync(`${out}.min`, text);
renameSync(`${out}.min`, out);
