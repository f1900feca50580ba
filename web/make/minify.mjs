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

// Runs of white space are one space to a browser everywhere outside the elements below. The
// page's inline scripts are minified as scripts of their own and kept apart from that, since a
// line comment in them would swallow the rest once the lines are joined.
async function html(text) {
  if (/<(pre|textarea)\b/i.test(text)) {
    throw new Error('the page has text whose white space counts');
  }
  const scripts = [];
  const inline = /(<script\b[^>]*>)([^<]+)(<\/script>)/gi;
  const marked = text.replace(inline, (all, open, body, close) => {
    if (/\bsrc=/i.test(open)) {
      throw new Error('a script with src has a body');
    }
    scripts.push([open, body, close]);
    return `\u0000${scripts.length - 1}\u0000`;
  });
  const { minify } = require('terser');
  const bodies = [];
  for (const [open, body] of scripts) {
    const result = await minify(body, { module: /type="module"/i.test(open), ecma: 2020,
                                        compress: { passes: 2 }, mangle: true });
    bodies.push(result.code);
  }
  return marked.replace(/<!--[\s\S]*?-->/g, '').replace(/\s+/g, ' ').trim()
    .replace(/\u0000(\d+)\u0000/g, (all, n) => scripts[n][0] + bodies[n] + scripts[n][2]);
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
