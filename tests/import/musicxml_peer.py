#!/usr/bin/env python3
"""Compares the <harmony> elements of a MusicXML score's first part, read
with python's own XML reader, with our reading (what import_bars prints, a
bar a line), measure by measure: the same measures, and in each the same
chords in order, by root, kind and bass note (a kind's degrees may make it one of the
chart's types built on it: a dominant with a flat ninth is 7b9).
    musicxml_peer.py SCORE OURS"""
import sys
import xml.etree.ElementTree as ET

KINDS = {
    'major': '', 'minor': 'm', 'augmented': 'aug', 'diminished': 'dim7', 'dominant': '7',
    'major-seventh': 'maj7', 'minor-seventh': 'm7', 'diminished-seventh': 'dim7',
    'augmented-seventh': 'aug7', 'half-diminished': 'm7-5', 'major-minor': 'mmaj7',
    'major-sixth': '6', 'minor-sixth': 'm6', 'dominant-ninth': '9', 'major-ninth': 'maj9',
    'minor-ninth': 'm9', 'dominant-11th': '11', 'major-11th': 'maj9', 'minor-11th': 'm9',
    'dominant-13th': '13', 'major-13th': 'maj9', 'minor-13th': 'm9', 'suspended-second': 'sus2',
    'suspended-fourth': 'sus4', 'power': '5', 'none': 'R',
}
BUILT_ON = {'7': {'7b9', '7#9', 'aug7'}, 'sus4': {'7sus4'}, '': {'add9'}, 'm7': {'m7-5'}}


def theirs(path):
    part = ET.parse(path).getroot().find('part')
    for measure in part.findall('measure'):
        chords = []
        for h in measure.findall('harmony'):
            kind = KINDS.get((h.findtext('kind') or '').strip(), '?')
            if kind == 'R':
                chords.append(('R', 'R', ''))
                continue
            alter = float(h.findtext('root/root-alter') or 0)
            root = h.findtext('root/root-step').strip() + ('#' if alter > 0 else 'b' if alter < 0 else '')
            bass = ''
            if h.find('bass') is not None:
                alter = float(h.findtext('bass/bass-alter') or 0)
                bass = '/' + h.findtext('bass/bass-step').strip() + ('#' if alter > 0 else 'b' if alter < 0 else '')
            chords.append((root + kind, root, bass))
        yield chords


def main():
    score, ours_file = sys.argv[1:3]
    ours = [line.split() for line in open(ours_file, encoding='utf-8') if not line.startswith('#')]
    problems = []
    measures = list(theirs(score))
    if len(measures) != len(ours):
        problems.append(f'{len(ours)} bars, {len(measures)} measures')
    for n, (chords, bar) in enumerate(zip(measures, ours), 1):
        names = [c.rsplit(':', 1)[0] for c in bar if not c.startswith(':')]
        ok = len(names) == len(chords)
        for name, (expected, root, bass) in zip(names, chords):
            if not name.endswith(bass):
                ok = False
                continue
            name = name[:len(name) - len(bass)]
            built = BUILT_ON.get(expected[len(root):], set())
            ok = ok and (name == expected or (name.startswith(root) and name[len(root):] in built))
        if not ok:
            problems.append(f'measure {n}: ours {" ".join(names)}, its harmony {" ".join(c[0] for c in chords)}')
    print(f'{len(measures) - len([p for p in problems if p.startswith("measure")])} of {len(measures)} measures equal')
    for p in problems:
        print(p)
    return 1 if problems else 0


sys.exit(main())
