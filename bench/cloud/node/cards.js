// The benchmark's time cards, made from their number alone; bench_cloud_db
// makes the same ones (cards.h). Timestamps are {"$timestamp": seconds}.
'use strict';
const yearStart = 1735689600; // 2025-01-01 UTC
const day = 86400;
const sites = ['Milano', 'Torino', 'Roma', 'Napoli', 'Bari', 'Genova'];

function pad(n, width) {
  return String(n).padStart(width, '0');
}

exports.cardId = (i) => `tc${pad(i, 7)}`;

exports.card = (i) => {
  const company = `AZ${pad(i % 20, 2)}`;
  const emp = i % 500;
  const date = yearStart + (i % 365) * day;
  const in1 = date + 8 * 3600 + (i % 1800);
  const out1 = in1 + 4 * 3600;
  const in2 = out1 + 3600;
  const out2 = in2 + 4 * 3600 + (i % 900);
  return {
    company,
    emp,
    date: {$timestamp: date},
    clockIn: [{$timestamp: in1}, {$timestamp: in2}],
    clockOut: [{$timestamp: out1}, {$timestamp: out2}],
    name: `Nome${emp}`,
    surname: `Cognome${emp}`,
    email: `dip${emp}@${company.toLowerCase()}.example`,
    site: sites[i % sites.length],
    dept: `Reparto ${i % 12}`,
    status: i % 10 === 0 ? 'zero' : 'positivo',
    hoursWorked: (out1 - in1 + out2 - in2) / 3600 + 0.25,
    breakMinutes: 60,
    approved: i % 10 !== 0,
    remote: i % 5 === 0,
    costCenter: `CC-${i % 50}`,
    pausa: {start: {$timestamp: out1}, end: {$timestamp: in2}, minutes: 60},
    createdAt: {$timestamp: out2},
    version: 1,
  };
};

// The month query's company and bounds: March, company AZ03.
exports.month = () => ({
  company: 'AZ03',
  from: yearStart + 59 * day,
  to: yearStart + 90 * day,
});
