// Reads one Jet file with our engine (jettool dump --json), with mdb-reader and, where it can
// read the file, with mdb-export, and fails on any value that differs.
//
//   node compare.mjs --jettool PATH --file FILE [--password PW] [--mdb-export PATH]
//
// Values are compared in the JSON form jettool writes; the other readers' values are put into
// that form first. Rows are compared as a multiset: the independent readers list an updated
// row that moved to another page (an overflow row) in the moved copy's place, we list it in its
// original place, and row order carries no value.
import MDBReader from "mdb-reader";
import { execFileSync, spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
if (!args.jettool || !args.file) {
  console.error("usage: node compare.mjs --jettool PATH --file FILE [--password PW] [--mdb-export PATH]");
  process.exit(2);
}

const failures = [];
const fail = (msg) => failures.push(msg);

const pad = (n, w = 2) => String(n).padStart(w, "0");
function formatDate(d) {
  if (!(d instanceof Date) || Number.isNaN(d.getTime())) return String(d);
  return `${pad(d.getUTCFullYear(), 4)}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())} ` +
    `${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())}`;
}

// mdb-reader's value of a column type, in jettool's JSON form.
function fromReader(type, v) {
  if (v === null || v === undefined) return null;
  switch (type) {
    case "datetime": return formatDate(v);
    case "binary":
    case "ole": return Buffer.from(v).toString("hex");
    case "repid": return `{${String(v).toUpperCase()}}`;
    case "float":
    case "double":
      if (!Number.isFinite(v)) return Number.isNaN(v) ? "NaN" : v > 0 ? "Infinity" : "-Infinity";
      return v;
    default: return v;
  }
}

const key = (row) => JSON.stringify(row);
function compareRows(what, ours, theirs, equal) {
  if (ours.length !== theirs.length) {
    fail(`${what}: ${ours.length} rows here, ${theirs.length} there`);
  }
  const a = ours.map((r) => ({ r, k: key(r) })).sort((x, y) => (x.k < y.k ? -1 : x.k > y.k ? 1 : 0));
  const b = theirs.map((r) => ({ r, k: key(r) })).sort((x, y) => (x.k < y.k ? -1 : x.k > y.k ? 1 : 0));
  // Equality may be looser than key equality (mdb-export's number texts), so pair rows by
  // trying each of ours against the remaining rows there.
  const remaining = [...b];
  let shown = 0;
  for (const { r } of a) {
    const at = remaining.findIndex(({ r: t }) => equal(r, t));
    if (at >= 0) {
      remaining.splice(at, 1);
    } else if (shown++ < 5) {
      fail(`${what}: row ${key(r)} has no equal there`);
    }
  }
  for (const { r } of remaining.slice(0, 5)) fail(`${what}: row ${key(r)} there has no equal here`);
}

// --- our reading -------------------------------------------------------------------------
const pwArgs = args.password !== undefined ? ["--password", args.password] : [];
const ours = JSON.parse(
  execFileSync(args.jettool, ["dump", "--json", ...pwArgs, args.file], { maxBuffer: 1 << 30, encoding: "utf8" }),
);
const oursByName = new Map(ours.map((t) => [t.table, t]));

// --- mdb-reader ---------------------------------------------------------------------------
const reader = new MDBReader(readFileSync(args.file), args.password !== undefined ? { password: args.password } : {});
const names = reader.getTableNames();
const ourNames = ours.map((t) => t.table);
if (JSON.stringify([...names].sort()) !== JSON.stringify([...ourNames].sort()))
  fail(`tables: ${JSON.stringify(ourNames)} here, ${JSON.stringify(names)} in mdb-reader`);

let values = 0;
for (const name of names) {
  const mine = oursByName.get(name);
  if (!mine) continue;
  const table = reader.getTable(name);
  const columns = table.getColumns().map((c) => ({ name: c.name, type: c.type }));
  if (JSON.stringify(columns) !== JSON.stringify(mine.columns)) {
    fail(`${name}: columns ${JSON.stringify(mine.columns)} here, ${JSON.stringify(columns)} in mdb-reader`);
    continue;
  }
  const rows = table.getData().map((row) => columns.map((c) => fromReader(c.type, row[c.name])));
  compareRows(`${name} (mdb-reader)`, mine.rows, rows, (x, y) => key(x) === key(y));
  values += mine.rows.length * columns.length;
}

// --- mdb-export ---------------------------------------------------------------------------
const NULL_MARK = "<NULL>";
function parseCsv(text) {
  const rows = [];
  let row = [];
  let i = 0;
  while (i < text.length) {
    if (text[i] === '"') {
      let s = "";
      ++i;
      for (;;) {
        if (i >= text.length) throw new Error("unterminated quote in mdb-export output");
        if (text[i] === '"') {
          if (text[i + 1] === '"') {
            s += '"';
            i += 2;
          } else {
            ++i;
            break;
          }
        } else {
          s += text[i++];
        }
      }
      row.push({ quoted: true, text: s });
    } else {
      let j = i;
      while (j < text.length && text[j] !== "," && text[j] !== "\n") ++j;
      row.push({ quoted: false, text: text.slice(i, j) });
      i = j;
    }
    if (text[i] === ",") {
      ++i;
    } else {
      rows.push(row);
      row = [];
      if (text[i] === "\n") ++i;
    }
  }
  return rows;
}

const significantDigits = (s) => {
  const m = s.replace(/^[-+]/, "").split(/[eE]/)[0].replace(".", "").replace(/^0+/, "");
  return Math.max(1, m.length);
};

// Whether mdb-export's text t shows our JSON value v of a column type.
function sameAsExport(type, v, t) {
  if (v === null) return !t.quoted && t.text === NULL_MARK;
  // mdb-export prints a zero-length text like NULL (it tests the field's length only), so an
  // empty text cannot be told from NULL there; mdb-reader tells them apart.
  if (v === "" && (type === "text" || type === "memo") && !t.quoted && t.text === NULL_MARK) return true;
  const s = t.text;
  switch (type) {
    case "boolean": return s === (v ? "1" : "0");
    case "float":
    case "double": {
      if (typeof v !== "number") return s.toLowerCase() === String(v).toLowerCase();
      const n = Number(s);
      return Number.isFinite(n) && Number(v.toPrecision(Math.min(21, significantDigits(s)))) === n;
    }
    case "binary":
    case "ole": return s.toLowerCase() === String(v).toLowerCase();
    case "repid": {
      // mdb-export -b hex prints a GUID as the hex of its own text form, which also drops the
      // dash before the last group: compare the digits only.
      const digits = (t) => t.replace(/[^0-9a-fA-F]/g, "").toUpperCase();
      const text = /^[0-9a-fA-F]+$/.test(s) && s.length > 32 ? Buffer.from(s, "hex").toString("latin1") : s;
      return digits(text) === digits(String(v));
    }
    default: return s === String(v);
  }
}

const mdbExport = args["mdb-export"];
if (mdbExport) {
  for (const mine of ours) {
    const run = spawnSync(
      mdbExport,
      ["-0", NULL_MARK, "-b", "hex", "-T", "%Y-%m-%d %H:%M:%S", args.file, mine.table],
      { encoding: "utf8", maxBuffer: 1 << 30 },
    );
    if (run.status !== 0) {
      console.log(`mdb-export cannot read ${mine.table} (${(run.stderr || "").trim()}); compared with mdb-reader only`);
      continue;
    }
    const rows = parseCsv(run.stdout);
    const header = rows.shift() || [];
    const headerNames = header.map((c) => c.text);
    if (JSON.stringify(headerNames) !== JSON.stringify(mine.columns.map((c) => c.name))) {
      fail(`${mine.table}: columns ${JSON.stringify(headerNames)} in mdb-export`);
      continue;
    }
    const types = mine.columns.map((c) => c.type);
    compareRows(`${mine.table} (mdb-export)`, mine.rows, rows, (x, y) =>
      x.length === y.length && x.every((v, i) => sameAsExport(types[i], v, y[i])),
    );
  }
}

if (failures.length) {
  for (const f of failures) console.error(`DIFFERENT ${args.file}: ${f}`);
  process.exit(1);
}
console.log(`${args.file}: ${ours.length} tables, ${values} values equal`);
