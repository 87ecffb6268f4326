#!/usr/bin/env python3
"""Builds the graph document fixtures of dataviews/dv_chart/tests/data from
the record and document layouts, independently of the library: the memory
image of the default records, the document a fresh 120 x 90 graph view
writes, and documents of every variant the reader takes (unknown and
oversized chunks, older and newer versions, wide texts, the padded layout,
the older body with its conversions), plus damaged ones it must refuse.

Run it after changing a layout; the files are kept in the tree, and the
fuzz target's seeds (tests/data/fuzz/dv_chart_doc) are copies of some.
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, '..', 'tests', 'data')
SEEDS = os.path.join(DATA, 'fuzz', 'dv_chart_doc')

GREY, DARK, WHITE = 0xBFBFBF, 0x7F7F7F, 0xFFFFFF
SOLID = b'\xff' * 8
SERIE_COLORS = [(0x007F00, 0x00FF00), (0x00007F, 0x0000FF), (0x7F7F00, 0xFFFF00), (0x007F7F, 0x00FFFF),
                (0x7F007F, 0xFF00FF), (0x7F0000, 0xFF0000), (0x7F7F7F, 0xBFBFBF), (0x7F7F00, 0xFFFF00)]


def cz(text):
    return text.encode('cp1250')


# --- Records as dictionaries ------------------------------------------------------------------------------

def paper(style=0, color=GREY, fcolor=GREY, pattern=b'\0' * 8, w1=0, w2=0):
    return dict(style=style, color=color, fcolor=fcolor, pattern=pattern, w1=w1, w2=w2)


def title(text, orientation=0, rect=(0, 0, 0, 0)):
    return dict(shown=1, rect=rect, framed=0, transparent=1, font=0, orientation=orientation, extra=0,
                textColor=0, frameColor=0, paper=paper(), text=cz(text))


def axis(y):
    return dict(reserved0=0, scaleKind=1, zoom=100, major=1.0, minor=1.0, pix=1.0, origin=0, showLabels=1,
                font=0, labelOrientation=0, extra=0, textColor=0, numFormat=0, stagger=0, lineColor=DARK,
                lineStyle=2, lineShown=1,
                title=title('Osa závisle proměnné' if y else 'Osa nezávisle proměnné', 2 if y else 0),
                reserved1=1.0, magnitude=1, minimum=1.0, maximum=1.0, reserved2=0 if y else 1,
                flags=0x400F if y else 0x000F, gridColor=DARK, gridStyle=2, gridShown=0)


def graph():
    return dict(inColumns=1, names=0, noCategories=0, dataRange=(0, 0, 0, 0), valueRange=(0, 0, 0, 0),
                x=axis(False), y=axis(True), title=title('Název grafu'),
                legend=dict(shown=0, rect=(0, 0, 0, 0), title=title('Legenda', rect=(50, 80, 0, 0)), font=0,
                            orientation=0, extra=0, textColor=0, frame=1, frameColor=0,
                            paper=paper(color=WHITE, fcolor=WHITE)),
                hasData=1, reserved1=0, chartType=0, reserved2=0, percent=0, name=b'Graph name',
                labelInterval=1, fixed=0, minimum=0.0, maximum=0.0, layer=0, emptyCells=0)


def border():
    return dict(margins=(50, 20, 40, 50), fcolor=0, color=GREY, pattern=b'\0' * 8)


def serie(k):
    return dict(shown=1, color=SERIE_COLORS[k % 8][0], fill=SERIE_COLORS[k % 8][1], lineStyle=0, pattern=SOLID,
                name=b'')


# --- Layouts -------------------------------------------------------------------------------------------------

class Out:
    """Field writer: 'mem' (24-byte papers), 'file' (22), wide texts, padded groups."""

    def __init__(self, mem=False, wide=False, padded=False):
        self.b = bytearray()
        self.mem, self.wide, self.padded = mem, wide, padded

    def put(self, fmt, *v):
        self.b += struct.pack('<' + fmt, *v)

    def pad(self, n):
        if self.padded:
            self.b += b'\0' * n

    def text(self, t, count):
        if self.wide:
            units = t.decode('cp1250').encode('utf-16-le')
            self.b += (units + b'\0' * (2 * count))[:2 * count]
        else:
            self.b += (t + b'\0' * count)[:count]

    def paper(self, p):
        self.put('III', p['style'], p['color'], p['fcolor'])
        self.b += p['pattern']
        if self.mem:
            self.put('HH', p['w1'], p['w2'])
        else:
            self.put('BB', p['w1'] & 0xFF, p['w2'] & 0xFF)

    def rect(self, r):
        self.put('iiii', *r)

    def title(self, t):
        self.put('B', t['shown']), self.pad(3), self.rect(t['rect'])
        self.put('BB', t['framed'], t['transparent']), self.pad(2)
        self.put('IIIII', t['font'], t['orientation'], t['extra'], t['textColor'], t['frameColor'])
        self.paper(t['paper'])
        self.text(t['text'], 81)

    def axis(self, a):
        self.put('IIIddd', a['reserved0'], a['scaleKind'], a['zoom'], a['major'], a['minor'], a['pix'])
        self.put('iB', a['origin'], a['showLabels']), self.pad(3)
        self.put('IIII', a['font'], a['labelOrientation'], a['extra'], a['textColor'])
        self.put('HB', a['numFormat'], a['stagger']), self.pad(1)
        self.put('IIB', a['lineColor'], a['lineStyle'], a['lineShown']), self.pad(3)
        self.title(a['title'])
        self.put('didd', a['reserved1'], a['magnitude'], a['minimum'], a['maximum'])
        self.put('B', a['reserved2']), self.pad(3)
        self.put('IIIB', a['flags'], a['gridColor'], a['gridStyle'], a['gridShown']), self.pad(3)

    def graph(self, g):
        self.put('IBB', g['inColumns'], g['names'], g['noCategories']), self.pad(2)
        self.put('iiii', *g['dataRange']), self.put('iiii', *g['valueRange'])
        self.axis(g['x']), self.axis(g['y']), self.title(g['title'])
        l = g['legend']
        self.put('B', l['shown']), self.pad(3), self.rect(l['rect']), self.title(l['title'])
        self.put('IIII', l['font'], l['orientation'], l['extra'], l['textColor'])
        self.put('B', l['frame']), self.pad(3), self.put('I', l['frameColor']), self.paper(l['paper'])
        self.put('B', g['hasData']), self.pad(3)
        self.put('IIBB', g['reserved1'], g['chartType'], g['reserved2'], g['percent'])
        self.text(g['name'], 64), self.pad(2)
        self.put('IB', g['labelInterval'], g['fixed']), self.pad(3)
        self.put('ddI', g['minimum'], g['maximum'], g['layer'])
        if not self.padded:
            self.put('I', g['emptyCells'])

    def border(self, b):
        self.put('iiiiII', *b['margins'], b['fcolor'], b['color'])
        self.b += b['pattern']

    def sheet(self, s):
        self.rect(s['rect']), self.put('iiII', s['pw'], s['ph'], s['fcolor'], s['color'])
        self.b += s['pattern']

    def serie(self, s):
        self.put('B', s['shown']), self.pad(3)
        self.put('III', s['color'], s['fill'], s['lineStyle'])
        self.b += s['pattern']
        self.text(s['name'], 33), self.pad(2)


def fresh_view():
    """The records of a graph view right after Init (120 x 90)."""
    g = graph()
    g['title']['rect'] = (50, 10, 0, 0)
    g['x']['title']['rect'] = (50, 90 - 50 + 12, 0, 0)
    g['y']['title']['rect'] = (5, 40, 0, 0)
    return dict(rect=(0, 0, 120, 90), graph=g, border=border(),
                sheet=dict(rect=(50, 40, 50, 0), pw=0, ph=0, fcolor=0, color=WHITE, pattern=b'\0' * 8),
                descriptY=(1, 6), descriptX=(0, 4), series=[], colors=[WHITE] * 16)


def chunk(doc, ident, payload, end_shift=0, end=None):
    """A chunk with its absolute end position (after the identifier, 4, payload)."""
    start = len(doc) + 4
    e = start + 4 + len(payload) + end_shift if end is None else end
    return ident + struct.pack('<I', e) + payload


def grw(v, version=0x00020012, wide=False, padded=False, extra=None, end_shifts=None, cut_after=None,
        series_count=None):
    """A chunked document; extra: {after_chunk: (ident, payload, end or None)}."""
    extra = extra or {}
    end_shifts = end_shifts or {}
    doc = bytearray(b'.GRW\x1a' + struct.pack('<I', version))

    def out():
        return Out(wide=wide, padded=padded)

    parts = []
    o = out(); o.rect(v['rect']); parts.append((b'g001', o.b))
    o = out(); o.graph(v['graph']); parts.append((b'g002', o.b))
    o = out(); o.border(v['border']); parts.append((b'g003', o.b))
    o = out(); o.sheet(v['sheet']); parts.append((b'g004', o.b))
    parts.append((b'g007', struct.pack('<BI', *v['descriptY'])))
    parts.append((b'g008', struct.pack('<BI', *v['descriptX'])))
    o = out()
    o.put('I', len(v['series']) if series_count is None else series_count)
    for s in v['series']:
        o.serie(s)
    parts.append((b'g005', o.b))
    parts.append((b'g006', struct.pack('<16I', *v['colors'])))
    for ident, payload in parts:
        shift = end_shifts.get(ident, 0)
        doc += chunk(doc, ident, bytes(payload) + b'\xee' * max(shift, 0), min(shift, 0))
        if ident in extra:
            xi, xp, xend = extra[ident]
            doc += chunk(doc, xi, xp, end=xend)
        if cut_after == ident:
            return bytes(doc)
    doc += b'.NIL'
    return bytes(doc)


# --- The older body --------------------------------------------------------------------------------------------

OLD_PATTERN = {0: 0xFFFF, 1: 0xFFF0, 2: 0xCCCC, 3: 0xFFCC, 4: 0xFCCC}


def old_paper(b, p, transparent=None):
    color = p['color'] | (0x01000000 if transparent else 0)
    b += struct.pack('<HII', 7, color, p['fcolor']) + p['pattern'] + bytes([p['w1'] & 0xFF, p['w2'] & 0xFF])


def old_title(b, t, transparent):
    r = t['rect']
    b += struct.pack('<BHHHHBBH', t['shown'], *r, t['framed'], 0, 0)
    b += struct.pack('<II', t['textColor'], t['frameColor'])
    old_paper(b, t['paper'], transparent)
    b += (t['text'] + b'\0' * 81)[:81]


def old_axis(b, a, transparent):
    b += struct.pack('<BBHdddhB', a['reserved0'], a['scaleKind'], a['zoom'], a['major'], a['minor'], a['pix'],
                     a['origin'], a['showLabels'])
    b += struct.pack('<HI', 0, a['textColor'])
    b += struct.pack('<BH', 4, 1)  # number format code 4 with a parameter: 0x0501
    b += struct.pack('<BIHB', a['stagger'], a['lineColor'], OLD_PATTERN[a['lineStyle']], a['lineShown'])
    old_title(b, a['title'], transparent)
    b += struct.pack('<dHddB', a['reserved1'], a['magnitude'], a['minimum'], a['maximum'], a['reserved2'])


def old_body(version, g, series, colors=None, extension=None, series_count=None):
    b = bytearray(b'.GRA\x1a' + struct.pack('<H', version))
    b += struct.pack('<BHH', 0, 320, 200)
    b += struct.pack('<BBB', g['inColumns'], g['names'], g['noCategories'])
    b += struct.pack('<4H', *g['dataRange']) + struct.pack('<4H', *g['valueRange'])
    old_axis(b, g['x'], True)
    old_axis(b, g['y'], False)
    old_title(b, g['title'], False)
    l = g['legend']
    b += struct.pack('<B4H', l['shown'], *l['rect'])
    old_title(b, l['title'], False)
    b += struct.pack('<HIBI', 0, l['textColor'], l['frame'], l['frameColor'])
    old_paper(b, l['paper'])
    b += struct.pack('<BBBBB', g['hasData'], g['reserved1'], g['chartType'], g['reserved2'], g['percent'])
    b += (g['name'] + b'\0' * 64)[:64]
    if version >= 0x0104:
        b += struct.pack('<H', g['labelInterval'])
    if version >= 0x0105:
        b += struct.pack('<Bdd', g['fixed'], g['minimum'], g['maximum'])
    bd = border()
    b += struct.pack('<4HII', *bd['margins'], 0x111111, 0x222222) + b'\x55' * 8
    b += b'\0\0\0\0'
    b += struct.pack('<4HHHII', 60, 30, 240, 130, 240, 130, 0x333333, 0x444444) + b'\xaa' * 8
    if version >= 0x0102:
        b += struct.pack('<H', len(series) if series_count is None else series_count)
        for s in series:
            b += struct.pack('<BIIH', s['shown'], s['color'], s['fill'], OLD_PATTERN[s['lineStyle']]) + s['pattern']
            if version > 0x0102:
                b += (s['name'] + b'\0' * 33)[:33]
    if colors is not None:
        b += b'.CLR' + struct.pack('<16I', *colors)
    if version > 0x0106:
        ext = bytearray()
        if extension is not None:
            for flags, color, style, shown in extension:
                ext += struct.pack('<HIHB', flags, color, OLD_PATTERN[style], shown)
            ext += b'\x99' * 6  # a longer extension is skipped
        b += struct.pack('<HI', 0x0100, len(ext)) + ext
    return bytes(b)


# --- The files -------------------------------------------------------------------------------------------------------

def memory_dump():
    """The default records as they lie in memory, as hex lines of 32 bytes."""
    o = Out(mem=True)
    o.graph(graph())
    o.border(border())
    for k in range(8):
        o.serie(serie(k))
    assert len(o.b) == 1002 + 32 + 8 * 54
    data = bytes(o.b)
    return ''.join(data[i:i + 32].hex() + '\n' for i in range(0, len(data), 32))


def marked_view():
    """A fresh view with values that show where each field was read from."""
    v = fresh_view()
    g = v['graph']
    g['chartType'] = 6
    g['layer'] = 3
    g['emptyCells'] = 2
    g['name'] = cz('Tržby')
    g['dataRange'] = (1, 2, 4, 9)
    g['x']['title']['text'] = cz('Měsíc')
    # Title boxes of a size of their own (a box of width 0 takes its text's).
    g['title']['rect'] = (50, 10, 120, 20)
    g['x']['title']['rect'] = (50, 52, 150, 18)
    g['y']['title']['rect'] = (5, 40, 18, 120)
    g['legend']['shown'] = 1
    g['legend']['rect'] = (200, 20, 80, 60)
    v['border']['margins'] = (60, 25, 45, 55)
    v['sheet']['rect'] = (60, 45, 35, 0)
    v['series'] = [serie(k) for k in range(3)]
    v['series'][1]['name'] = cz('Únor')
    v['colors'] = [0x010203 * (i + 1) & 0xFFFFFF for i in range(16)]
    return v


def write(name, data, seed=False):
    with open(os.path.join(DATA, name), 'wb' if isinstance(data, bytes) else 'w') as f:
        f.write(data)
    if seed:
        shutil.copy(os.path.join(DATA, name), os.path.join(SEEDS, name))


def main():
    os.makedirs(SEEDS, exist_ok=True)
    write('default_records.hex', memory_dump())
    write('default.grw', grw(fresh_view()), seed=True)
    m = marked_view()
    write('marked.grw', grw(m), seed=True)
    unknown = (b'g099', b'\x01' * 10, None)
    write('unknown_inside.grw', grw(m, extra={b'g004': unknown}))
    write('unknown_beyond.grw', grw(m, extra={b'g004': (b'g099', b'\x01' * 10, 0x7FFFFFF0)}))
    write('g002_longer.grw', grw(m, end_shifts={b'g002': 100}))
    write('cut_after_g003.grw', grw(m, cut_after=b'g003'))
    write('version_30000.grw', grw(m, version=0x00030000))
    write('version_20020.grw', grw(m, version=0x00020020))
    write('version_20002.grw', grw(m, version=0x00020002))
    write('version_20000.grw', grw(m, version=0x00020000))
    write('wide_10020012.grw', grw(m, version=0x10020012, wide=True), seed=True)
    write('padded_10020002.grw', grw(m, version=0x10020002, wide=True, padded=True), seed=True)
    # A chunk whose end lies before its own end-position field, and a known
    # chunk that ends before the payload it holds.
    write('backward_end.grw', grw(m, extra={b'g003': (b'g099', b'', 9)}))
    write('short_end.grw', grw(m, end_shifts={b'g004': -8}))
    s70 = marked_view()
    s70['series'] = [serie(k) for k in range(70)]
    s70['series'][63]['name'] = b'last kept'
    write('series_70.grw', grw(s70), seed=True)
    write('series_huge.grw', grw(m, series_count=0xFFFFFFFF))
    # The older body: versions 0x0100, 0x0103, 0x0105 and 0x0107.
    g = graph()
    g['chartType'] = 5
    g['dataRange'] = (1, 1, 3, 6)
    g['valueRange'] = (2, 1, 3, 6)
    g['x']['scaleKind'] = 0
    g['x']['stagger'] = 1
    g['x']['title']['rect'] = (40, 170, 100, 16)
    g['y']['title']['rect'] = (4, 30, 16, 90)
    g['y']['lineStyle'] = 3
    g['labelInterval'] = 0
    g['minimum'], g['maximum'], g['fixed'] = -5.0, 25.0, 1
    old_series = [serie(k) for k in range(2)]
    old_series[0]['lineStyle'] = 1
    old_series[1]['name'] = b'second'
    colors = [0x00A0B0C0 + i for i in range(16)]
    write('old_0100.gra', old_body(0x0100, dict(g, chartType=11), old_series))
    write('old_0103.gra', old_body(0x0103, g, old_series, colors=colors), seed=True)
    write('old_0105.gra', old_body(0x0105, g, old_series))
    write('old_0107.gra', old_body(0x0107, dict(g, chartType=7), old_series, colors=colors,
                                   extension=[(0x400B, 0x00102030, 4, 1), (0x0003, 0x00405060, 0, 0)]), seed=True)
    write('old_0107_70series.gra', old_body(0x0107, dict(g, chartType=7), [serie(k) for k in range(70)],
                                            extension=[(0x0007, 0x00ABCDEF, 1, 1), (0x400F, 0, 2, 0)]))
    cut = old_body(0x0107, dict(g, chartType=7), old_series, colors=colors)
    write('old_cut_extension.gra', cut[:-6])


if __name__ == '__main__':
    main()
