// node service-worker.mjs TEMPLATE SITE: writes SITE/service-worker.js from TEMPLATE with the list
// of every file of the site and a version made from their contents, so that a build that changes
// any file is a new version, and one that changes none is the same.
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [template, site] = process.argv.slice(2);
const output = 'service-worker.js';

function filesIn(dir, prefix = '') {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const name = prefix + entry.name;
    if (entry.isDirectory()) {
      return filesIn(path.join(dir, entry.name), `${name}/`);
    }
    return entry.isFile() && name !== output && !name.endsWith('.tmp') ? [name] : [];
  });
}

const files = filesIn(site).sort();
const hash = createHash('sha256');
for (const name of files) {
  hash.update(`${name}\0`);
  hash.update(readFileSync(path.join(site, name)));
}
const version = hash.digest('hex').slice(0, 16);
const text = readFileSync(template, 'utf8')
  .replace('@VERSION@', version)
  .replace('@FILES@', JSON.stringify(['./', ...files]));
const target = path.join(site, output);
writeFileSync(`${target}.tmp`, text);
renameSync(`${target}.tmp`, target);
