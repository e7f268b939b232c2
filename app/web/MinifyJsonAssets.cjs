// Strips the whitespace between the tokens of every .json file under a folder, in place: the page's
// copy of the assets, so the data download carries no indentation. Only whitespace outside strings
// goes; keys, their order, numbers as written and strings stay byte for byte. A file that is not
// valid JSON is left as it is (the game reports it with its own line).
// Usage: node MinifyJsonAssets.cjs FOLDER
"use strict";
const fs = require("fs");
const path = require("path");

const TOKEN = /"(?:[^"\\]|\\.)*"|[ \t\r\n]+|[^" \t\r\n]+/gs;

function minify(text) {
  let out = "";
  for (const match of text.matchAll(TOKEN)) if (!/^[ \t\r\n]/.test(match[0])) out += match[0];
  return out;
}

function walk(dir) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const file = path.join(dir, entry.name);
    if (entry.isDirectory()) walk(file);
    else if (entry.name.endsWith(".json")) {
      const text = fs.readFileSync(file, "utf8");
      try {
        JSON.parse(text);
      } catch {
        continue;
      }
      const small = minify(text);
      // The same document, or the file stays as written.
      if (JSON.stringify(JSON.parse(small)) === JSON.stringify(JSON.parse(text))) fs.writeFileSync(file, small);
    }
  }
}

walk(process.argv[2]);
