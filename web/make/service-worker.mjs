// node service-worker.mjs TEMPLATE SITE: writes SITE/service-worker.js from TEMPLATE with every
// file of the site and the version of each one's contents, and a version of them all, so that a
// build that changes any file is a new version, and one that changes none is the same.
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
    return entry.isFile() && name !== output && !/\.(tmp|min)$/.test(name) ? [name] : [];
  });
}

const contentVersion = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 16);
// The page's own address is its index.html.
const files = { './': contentVersion(readFileSync(path.join(site, 'index.html'))) };
for (const name of filesIn(site).sort()) {
  files[name] = contentVersion(readFileSync(path.join(site, name)));
}
const version = contentVersion(JSON.stringify(files));
const text = readFileSync(template, 'utf8')
  .replace('@VERSION@', version)
  .replace('@FILES@', JSON.stringify(files));
const target = path.join(site, output);
writeFileSync(`${target}.tmp`, text);
renameSync(`${target}.tmp`, target);
