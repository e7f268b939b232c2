// Minifies an emscripten JS glue file for the page: compressed and with every local and top-level
// name shortened, except the globals the page and workers reach it by (KEEP...). Property names are
// kept, so Module["..."] and the exports stay as they are.
// Usage: node MinifyJs.cjs IN OUT [KEEP...]   (needs terser: Debian's node-terser, NODE_PATH=/usr/share/nodejs)
"use strict";
const fs = require("fs");
const [input, output, ...keep] = process.argv.slice(2);
let terser;
try {
  terser = require("terser");
} catch (e) {
  console.warn(`MinifyJs: terser is not installed (package node-terser): ${output} stays unminified`);
  fs.copyFileSync(input, output);
  process.exit(0);
}
terser
  .minify(fs.readFileSync(input, "utf8"), {
    toplevel: true,
    compress: { passes: 2 },
    mangle: { toplevel: true, reserved: keep },
    format: { comments: false },
  })
  .then((result) => fs.writeFileSync(output, result.code))
  .catch((e) => {
    console.error(`MinifyJs: ${input}: ${e.message}`);
    process.exit(1);
  });
