// Compares each tune of an iReal file, measure by measure, as the MusicXML
// converter ireal-musicxml writes it and as our reader does (MINE: what
// import_bars prints, "name:units ..." a bar a line). Chord names always;
// lengths where the peer's measure adds up to its metre (it shares the
// chords of a repeated measure with the measure repeated, so a repeat in
// another metre changes the lengths of both). Exit 1 on any difference.
//   node ireal_peer.js PEER_MODULE_DIR FILE MINE
'use strict';
const fs = require('fs');
const path = require('path');
const peer = require(path.resolve(process.argv[2], 'ireal-musicxml'));

const kinds = {
  major: '', minor: 'm', augmented: 'aug', diminished: 'dim7', dominant: '7', 'major-seventh': 'maj7',
  'minor-seventh': 'm7', 'diminished-seventh': 'dim7', 'augmented-seventh': 'aug7', 'half-diminished': 'm7-5',
  'major-minor': 'mmaj7', 'major-sixth': '6', 'minor-sixth': 'm6', 'dominant-ninth': '9', 'major-ninth': 'maj9',
  'minor-ninth': 'm9', 'dominant-11th': '11', 'major-11th': 'maj9', 'minor-11th': 'm9', 'dominant-13th': '13',
  'major-13th': 'maj9', 'minor-13th': 'm9', 'suspended-second': 'sus2', 'suspended-fourth': 'sus4', power: '5',
};

function tag(xml, name) {
  const m = new RegExp('<' + name + '(?: [^>]*)?>([^<]*)</' + name + '>').exec(xml);
  return m ? m[1] : null;
}

function chordName(h) {
  const kind = tag(h, 'kind');
  if (kind === 'none') return 'R';
  const alter = +(tag(h, 'root-alter') || 0);
  let type = kinds[kind];
  if (type === undefined) type = '?' + kind;
  const degrees = [...h.matchAll(/<degree(?: [^>]*)?>([\s\S]*?)<\/degree>/g)].map(d => [
    +tag(d[1], 'degree-value'), +(tag(d[1], 'degree-alter') || 0), tag(d[1], 'degree-type')]);
  const has = (v, a, t) => degrees.some(d => d[0] === v && d[1] === a && (!t || d[2] === t));
  if (type === '7' && has(9, -1)) type = '7b9';
  else if (type === '7' && has(9, 1)) type = '7#9';
  else if (type === '7' && has(5, 1)) type = 'aug7';
  else if (type === 'sus4' && degrees.some(d => d[0] === 7)) type = '7sus4';
  else if (type === '' && has(9, 0, 'add')) type = 'add9';
  else if (type === 'm7' && has(5, -1)) type = 'm7-5';
  const bassAlter = +(tag(h, 'bass-alter') || 0);
  const bass = tag(h, 'bass-step') ? '/' + tag(h, 'bass-step') + (bassAlter > 0 ? '#' : bassAlter < 0 ? 'b' : '') : '';
  return tag(h, 'root-step') + (alter > 0 ? '#' : alter < 0 ? 'b' : '') + type + bass;
}

function readMine(file) {
  const tunes = [];
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (line.startsWith('# ')) tunes.push({ title: line.slice(2), bars: [] });
    else if (tunes.length && line !== '') tunes[tunes.length - 1].bars.push(line);
  }
  return tunes;
}

const playlist = peer.convertSync(fs.readFileSync(process.argv[3], 'utf8'));
const mine = readMine(process.argv[4]);
let matched = 0;
const problems = [];
playlist.songs.forEach((song, n) => {
  const ours = mine[n];
  const xml = song.musicXml;
  const divisions = +(tag(xml, 'divisions') || 768);
  let beats = 4, beatType = 4;
  const bars = [];
  for (const m of xml.matchAll(/<measure [^>]*>([\s\S]*?)<\/measure>/g)) {
    const body = m[1];
    if (tag(body, 'beats')) beats = +tag(body, 'beats');
    if (tag(body, 'beat-type')) beatType = +tag(body, 'beat-type');
    const chords = [];
    for (const e of body.matchAll(/<harmony[^>]*>([\s\S]*?)<\/harmony>|<note[^>]*>([\s\S]*?)<\/note>/g)) {
      if (e[1] !== undefined) chords.push([chordName(e[1]), 0]);
      else if (chords.length) chords[chords.length - 1][1] += +tag(e[2], 'duration');
    }
    const units = chords.map(([, d]) => Math.round(d * beatType / (4 * divisions)));
    bars.push({ names: chords.map(c => c[0]), units, whole: units.reduce((a, b) => a + b, 0) === beats });
  }
  const wrong = [];
  if (!ours) wrong.push('missing from our reading');
  else {
    if (ours.title !== song.title) wrong.push(`title '${ours.title}', the peer's '${song.title}'`);
    if (ours.bars.length !== bars.length) wrong.push(`${ours.bars.length} bars, the peer's ${bars.length}`);
    bars.forEach((b, i) => {
      if (i >= ours.bars.length) return;
      const o = ours.bars[i].split(' ').map(c => c.split(':'));
      const names = o.map(c => c[0]);
      const units = o.map(c => +c[1]);
      if (names.join(' ') !== b.names.join(' ') || (b.whole && units.join(' ') !== b.units.join(' ')))
        wrong.push(`bar ${i + 1}: ${ours.bars[i]}, the peer's ${b.names.map((x, k) => x + ':' + b.units[k]).join(' ')}`);
    });
  }
  if (wrong.length) problems.push(`${song.title}:\n  ${wrong.slice(0, 5).join('\n  ')}`);
  else ++matched;
});
if (mine.length !== playlist.songs.length) problems.push(`${mine.length} tunes read, the peer's ${playlist.songs.length}`);
console.log(`${matched} of ${playlist.songs.length} tunes equal bar for bar`);
if (problems.length) {
  console.log(problems.join('\n'));
  process.exit(1);
}
