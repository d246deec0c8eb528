// Prints the rows of one table as read by mdb-reader, as JSON: an array of objects, column
// names as keys; dates as "YYYY-MM-DD HH:MM:SS", everything else as mdb-reader gives it.
//
//   node read_table.mjs --file FILE --table TABLE [--password PW]
import MDBReader from "mdb-reader";
import { readFileSync } from "node:fs";

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
if (!args.file || !args.table) {
  console.error("usage: node read_table.mjs --file FILE --table TABLE [--password PW]");
  process.exit(2);
}
const pad = (n, w = 2) => String(n).padStart(w, "0");
const reader = new MDBReader(readFileSync(args.file), args.password !== undefined ? { password: args.password } : {});
const rows = reader.getTable(args.table).getData().map((row) => {
  const out = {};
  for (const [k, v] of Object.entries(row)) {
    out[k] = v instanceof Date
      ? `${pad(v.getUTCFullYear(), 4)}-${pad(v.getUTCMonth() + 1)}-${pad(v.getUTCDate())} ` +
        `${pad(v.getUTCHours())}:${pad(v.getUTCMinutes())}:${pad(v.getUTCSeconds())}`
      : v;
  }
  return out;
});
process.stdout.write(JSON.stringify(rows));
