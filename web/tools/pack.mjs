// pack.mjs: one assets package of the page: its files end to end in OUT, and their index on
// stdout as JSON: {"bytes": N, "files": [[name, offset, size], ...]} (names sorted). The page
// (web/shell/app.js) fetches the package, cuts it up by the index and puts each file under
// /assets; scripts/build-web writes every package's index into index.html.
//
//   node web/tools/pack.mjs OUT DIR
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [out, dir] = process.argv.slice(2);
if (!out || !dir) {
  console.error('usage: node web/tools/pack.mjs OUT DIR');
  process.exit(2);
}
const names = readdirSync(dir).filter((n) => statSync(path.join(dir, n)).isFile()).sort();
if (names.length === 0) {
  console.error(`pack: no files in ${dir}`);
  process.exit(1);
}
const parts = [];
const files = [];
let offset = 0;
for (const name of names) {
  const bytes = readFileSync(path.join(dir, name));
  files.push([name, offset, bytes.length]);
  parts.push(bytes);
  offset += bytes.length;
}
writeFileSync(out, Buffer.concat(parts));
console.log(JSON.stringify({ bytes: offset, files }));
