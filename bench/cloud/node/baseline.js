// The same operations as bench_cloud_db, through the vendor's Node.js client.
// Usage: node baseline.js HOST:PORT PROJECT ITERATIONS_JSON
// Prints {"pointRead": ms, "monthQuery": ms, "batch500": ms, "listen": ms} (medians).
'use strict';
const [address, projectId, iterationsJson] = process.argv.slice(2);
process.env.FIRESTORE_EMULATOR_HOST = address;
const {Firestore, Timestamp} = require('@google-cloud/firestore');
const spec = require('./cards.js');

const iterations = JSON.parse(iterationsJson);
const db = new Firestore({projectId});

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function timed(count, warmUp, op) {
  for (let i = 0; i < warmUp; ++i) await op(i);
  const times = [];
  for (let i = 0; i < count; ++i) {
    const start = process.hrtime.bigint();
    await op(i);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}

function toNode(value) {
  if (value && value.$timestamp !== undefined) return new Timestamp(value.$timestamp, 0);
  if (Array.isArray(value)) return value.map(toNode);
  if (value && typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = toNode(v);
    return out;
  }
  return value;
}

async function main() {
  const results = {};
  results.pointRead = await timed(iterations.pointRead, 20, async (i) => {
    const snap = await db.doc(`cards/${spec.cardId(i * 37 % iterations.docs)}`).get();
    if (!snap.exists) throw new Error('missing card');
  });
  const month = spec.month();
  results.monthQuery = await timed(iterations.monthQuery, 3, async () => {
    const snap = await db.collection('cards')
                     .where('company', '==', month.company)
                     .where('date', '>=', new Timestamp(month.from, 0))
                     .where('date', '<', new Timestamp(month.to, 0))
                     .orderBy('date', 'desc')
                     .limit(3000)
                     .get();
    if (snap.size !== iterations.monthSize) throw new Error(`month query gave ${snap.size}`);
  });
  results.batch500 = await timed(iterations.batch500, 2, async (round) => {
    const batch = db.batch();
    for (let i = 0; i < 500; ++i)
      batch.set(db.doc(`writes_node/w${i}`), toNode(spec.card(round * 500 + i)));
    await batch.commit();
  });
  // From the start of a write to the snapshot that shows it (and the write's
  // own answer), through a listener on the written document.
  let seen = null;
  let wake = null;
  let first = null;
  const firstSnapshot = new Promise((resolve) => { first = resolve; });
  const listened = db.doc('listen_node/x');
  const unsubscribe = listened.onSnapshot((snap) => {
    first();
    seen = snap.exists ? snap.get('v') : null;
    if (wake) wake();
  });
  await firstSnapshot;
  let next = 0;
  results.listen = await timed(iterations.listen, 5, async () => {
    const v = ++next;
    const shown = new Promise((resolve) => {
      wake = () => { if (seen === v) resolve(); };
    });
    await listened.set({v});
    if (seen !== v) await shown;
  });
  unsubscribe();
  console.log(JSON.stringify(results));
  await db.terminate();
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
