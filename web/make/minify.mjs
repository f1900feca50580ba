// node minify.mjs TERSER FILE.js: compresses and renames a program's JavaScript in place with
// Terser (TERSER is the path of its CommonJS bundle; NODE_PATH finds what it needs), a quarter
// off its download.
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const [terserPath, file] = process.argv.slice(2);
const { minify } = createRequire(import.meta.url)(terserPath);
const result = await minify(readFileSync(file, 'utf8'), {
  module: true,
  ecma: 2020,
  compress: { passes: 2 },
  mangle: true,
});
// A build stopped midway leaves the linked file, never half a minified one.
writeFileSync(`${file}.min`, result.code);
renameSync(`${file}.min`, file);
