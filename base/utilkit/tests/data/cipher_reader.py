# Works out the cipher dispatcher's outputs apart from its code, for the
# expected values of cipher_modes_test.cpp: key fitting, chaining and the two
# tails from their definitions, over the block ciphers of OpenSSL (through
# Python's cryptography package and libcrypto) and libgcrypt; RC5, RC6,
# Skipjack and the variant ciphers (kinds 1, 4 and 11) written here from
# their definitions over the published tables; and the DES scrambler's outputs of
# keybytes_test.cpp from its definition. Run: python3 cipher_reader.py
import ctypes, zlib, struct, warnings, sys
warnings.filterwarnings("ignore")
from cryptography.hazmat.decrepit.ciphers import algorithms as dalg
from cryptography.hazmat.primitives.ciphers import Cipher, modes

KEYPAD = 0x71D4A93B
CA = bytes([0x5D, 0x1B, 0xE3, 0x47])
CB = bytes([0x96, 0x2C, 0xF1, 0x08, 0x7A, 0xB4, 0x3E, 0xC9, 0x65])
M32 = 0xFFFFFFFF

def crc_raw(data, s):
    return zlib.crc32(data, s ^ M32) ^ M32

class Gen:
    def __init__(s, r, t): s.R, s.S = r & M32, t & 0xFFFF
    def next(s):
        R, S = s.R, s.S
        f = ((R >> 31) ^ (R >> 29) ^ (R >> 17)) & 1
        n = (S & 3) + 1
        c = S & 1; S >>= 1
        for _ in range(n):
            c2 = R >> 31; R = ((R << 1) & M32) | c; c = c2
        S |= f << 15
        s.R, s.S = R, S & 0xFFFF
        return R

def fit(k, m):
    n = len(k)
    if n > m:
        r = struct.unpack('f', struct.pack('f', n / m))[0]
        return bytes(k[min(int(i * r), n - 1)] for i in range(m))
    out = bytearray(k)
    if n < m:
        s = KEYPAD if n == 0 else crc_raw(k, KEYPAD)
        g = Gen(s, n & 0xFFFF)
        while len(out) < m: out.append(g.next() & 0xFF)
    return bytes(out)

def ecb(alg):
    c = Cipher(alg, modes.ECB())
    return (lambda b: c.encryptor().update(b)), (lambda b: c.decryptor().update(b))

def des(key): return ecb(dalg.TripleDES(key * 3))
def cast5(key): return ecb(dalg.CAST5(key))
def swap16(b): return bytes(b[i ^ 1] for i in range(len(b)))
def idea(key):
    e, d = ecb(dalg.IDEA(swap16(key)))
    return (lambda b: swap16(e(swap16(b)))), (lambda b: swap16(d(swap16(b))))

crypto = ctypes.CDLL("libcrypto.so.3")
def rc2(key):
    ks = ctypes.create_string_buffer(64 * 4)
    crypto.RC2_set_key(ks, len(key), key, 1024)
    def run(b, enc):
        out = ctypes.create_string_buffer(8)
        crypto.RC2_ecb_encrypt(b, out, ks, enc)
        return out.raw
    return (lambda b: run(b, 1)), (lambda b: run(b, 0))

gc = ctypes.CDLL("libgcrypt.so.20")
gc.gcry_check_version(None)
def twofish(key, bits=256):
    n = bits // 8
    key = key + bytes(n - len(key))
    h = ctypes.c_void_p()
    # TWOFISH (256-bit) or TWOFISH128, ECB
    assert gc.gcry_cipher_open(ctypes.byref(h), 10 if bits == 256 else 303, 1, 0) == 0
    assert gc.gcry_cipher_setkey(h, key, n) == 0
    def run(b, fn):
        out = ctypes.create_string_buffer(16)
        assert fn(h, out, 16, b, 16) == 0
        return out.raw
    return (lambda b: run(b, gc.gcry_cipher_encrypt)), (lambda b: run(b, gc.gcry_cipher_decrypt))

def rotl(x, n): n &= 31; return ((x << n) | (x >> (32 - n))) & M32 if n else x
def rotr(x, n): n &= 31; return ((x >> n) | (x << (32 - n))) & M32 if n else x
P32, Q32 = 0xB7E15163, 0x9E3779B9
def expand(key, t):
    c = max(1, (len(key) + 3) // 4)
    L = list(struct.unpack('<%dI' % c, key + bytes(4 * c - len(key))))
    S = [(P32 + i * Q32) & M32 for i in range(t)]
    A = B = i = j = 0
    for _ in range(3 * max(t, c)):
        A = S[i] = rotl((S[i] + A + B) & M32, 3)
        B = L[j] = rotl((L[j] + A + B) & M32, A + B)
        i = (i + 1) % t; j = (j + 1) % c
    return S
def rc5(key):
    S = expand(key, 26)
    def e(b):
        A, B = struct.unpack('<2I', b); A = (A + S[0]) & M32; B = (B + S[1]) & M32
        for i in range(1, 13):
            A = (rotl(A ^ B, B) + S[2 * i]) & M32; B = (rotl(B ^ A, A) + S[2 * i + 1]) & M32
        return struct.pack('<2I', A, B)
    def d(b):
        A, B = struct.unpack('<2I', b)
        for i in range(12, 0, -1):
            B = rotr((B - S[2 * i + 1]) & M32, A) ^ A; A = rotr((A - S[2 * i]) & M32, B) ^ B
        return struct.pack('<2I', (A - S[0]) & M32, (B - S[1]) & M32)
    return e, d
def rc6(key):
    S = expand(key, 44)
    def e(b):
        A, B, C, D = struct.unpack('<4I', b); B = (B + S[0]) & M32; D = (D + S[1]) & M32
        for i in range(1, 21):
            t = rotl((B * (2 * B + 1)) & M32, 5); u = rotl((D * (2 * D + 1)) & M32, 5)
            A = (rotl(A ^ t, u) + S[2 * i]) & M32; C = (rotl(C ^ u, t) + S[2 * i + 1]) & M32
            A, B, C, D = B, C, D, A
        A = (A + S[42]) & M32; C = (C + S[43]) & M32
        return struct.pack('<4I', A, B, C, D)
    return e, None

def xor(a, b): return bytes(x ^ y for x, y in zip(a, b))

def pass_(E, D, B, encrypt, tail, data, v):
    data = bytearray(data); whole = len(data) // B * B
    for o in range(0, whole, B):
        x = bytes(data[o:o + B])
        if encrypt:
            y = E(xor(x, v)); v = y
        else:
            y = xor(D(x), v); v = x
        data[o:o + B] = y
    t = len(data) - whole
    if t:
        rest = data[whole:]
        if tail == 'pad':
            P = CB[1:9]
            b = bytearray(P)
            for i in range(0, 8 - t): b[i] = P[i + t]
            b[t:8] = v[t:8]
            b = E(bytes(b))
            rest = xor(rest, b[:t])
        else:
            r = bytearray(v); out = bytearray()
            for x in rest:
                r = bytearray(E(bytes(r))); y = x ^ r[0]; out.append(y)
                r = r[1:] + bytes([y if encrypt else x])
            rest = bytes(out)
        data[whole:] = rest
    return bytes(data)

def enc(kind, plain, k1, k2=b""):
    if kind == 1:
        return kind1(plain, k1)
    if kind == 2:
        E, D = des(fit(k1, 8)); return pass_(E, D, 8, True, 'pad', plain, bytes(8))
    if kind == 3:
        E1, D1 = des(fit(k1, 8)); E2, D2 = des(fit(k2, 8))
        x = pass_(E1, D1, 8, True, 'pad', plain, bytes(8))
        x = pass_(E2, D2, 8, False, 'pad', x, bytes(8))
        return pass_(E1, D1, 8, True, 'pad', x, bytes(8))
    if kind == 4:
        return kind4(plain, k1)
    if kind == 5:
        E, D = idea(fit(k1, 16)); return pass_(E, D, 8, True, 'pad', plain, bytes(8))
    if kind == 6:
        E1, D1 = idea(fit(k1, 16)); E2, D2 = idea(fit(k2, 16))
        x = pass_(E1, D1, 8, True, 'pad', plain, bytes(8))
        x = pass_(E2, D2, 8, False, 'pad', x, bytes(8))
        return pass_(E1, D1, 8, True, 'pad', x, bytes(8))
    if kind == 7:
        E, D = rc5(fit(k1, 16)); return pass_(E, D, 8, True, 'pad', plain, bytes(8))
    if kind == 8:
        c = Cipher(dalg.ARC4(fit(k1, 16)), None).encryptor(); return c.update(plain)
    if kind == 9:
        E, D = cast5(fit(k1, 16)); return pass_(E, D, 8, True, 'pad', plain, bytes(8))
    if kind == 10:
        return kind10(plain, k1)
    if kind == 11:
        return kind11(plain, k1)
    if kind == 12:
        E, D = twofish(k1); return pass_(E, D, 16, True, 'fb', plain, bytes(16))
    if kind == 13:
        E, D = rc6(k1); return pass_(E, D, 16, True, 'fb', plain, bytes(16))
    if kind == 14:
        E, D = rc2(k1); return pass_(E, D, 8, True, 'fb', plain, bytes(8))
    raise ValueError(kind)

# The GOST-style cipher (kind 1) from its definition, its boxes from the DES
# S-box table of FIPS 46-3.
DES_S = [
 [14,4,13,1,2,15,11,8,3,10,6,12,5,9,0,7, 0,15,7,4,14,2,13,1,10,6,12,11,9,5,3,8, 4,1,14,8,13,6,2,11,15,12,9,7,3,10,5,0, 15,12,8,2,4,9,1,7,5,11,3,14,10,0,6,13],
 [15,1,8,14,6,11,3,4,9,7,2,13,12,0,5,10, 3,13,4,7,15,2,8,14,12,0,1,10,6,9,11,5, 0,14,7,11,10,4,13,1,5,8,12,6,9,3,2,15, 13,8,10,1,3,15,4,2,11,6,7,12,0,5,14,9],
 [10,0,9,14,6,3,15,5,1,13,12,7,11,4,2,8, 13,7,0,9,3,4,6,10,2,8,5,14,12,11,15,1, 13,6,4,9,8,15,3,0,11,1,2,12,5,10,14,7, 1,10,13,0,6,9,8,7,4,15,14,3,11,5,2,12],
 [7,13,14,3,0,6,9,10,1,2,8,5,11,12,4,15, 13,8,11,5,6,15,0,3,4,7,2,12,1,10,14,9, 10,6,9,0,12,11,7,13,15,1,3,14,5,2,8,4, 3,15,0,6,10,1,13,8,9,4,5,11,12,7,2,14],
 [2,12,4,1,7,10,11,6,8,5,3,15,13,0,14,9, 14,11,2,12,4,7,13,1,5,0,15,10,3,9,8,6, 4,2,1,11,10,13,7,8,15,9,12,5,6,3,0,14, 11,8,12,7,1,14,2,13,6,15,0,9,10,4,5,3],
 [12,1,10,15,9,2,6,8,0,13,3,4,14,7,5,11, 10,15,4,2,7,12,9,5,6,1,13,14,0,11,3,8, 9,14,15,5,2,8,12,3,7,0,4,10,1,13,11,6, 4,3,2,12,9,5,15,10,11,14,1,7,6,0,8,13],
 [4,11,2,14,15,0,8,13,3,12,9,7,5,10,6,1, 13,0,11,7,4,9,1,10,14,3,5,12,2,15,8,6, 1,4,11,13,12,3,7,14,10,15,6,8,0,5,9,2, 6,11,13,8,1,4,10,7,9,5,0,15,14,2,3,12],
 [13,2,8,4,6,15,11,1,10,9,3,14,5,0,12,7, 1,15,13,8,10,3,7,4,12,5,6,11,0,14,9,2, 7,11,4,1,9,12,14,2,0,6,10,13,15,3,5,8, 2,1,14,7,4,10,8,13,15,12,9,0,3,5,6,11]]
def sbox_out(j, x): return DES_S[j][16 * (((x >> 4) & 2) | (x & 1)) + ((x >> 1) & 15)]
BOX = [[sbox_out(b // 4, 16 * (b % 4) + e) for e in range(16)] for b in range(32)] + \
      [[DES_S[r // 4][16 * (r % 4) + e] for e in range(16)] for r in range(32)]
def gost(key32):
    K = struct.unpack('<8I', key32)
    rk = list(K) * 3 + list(reversed(K))
    def f(x, s):
        y = 0
        for i in range(8): y |= BOX[8 * i + s][(x >> (4 * i)) & 15] << (4 * i)
        return rotl(y, 11)
    def E(b, s):
        N2, N1 = struct.unpack('<2I', b)
        for X in rk:
            t = N1; N1 = f((N1 + X) & M32, s) ^ N2; N2 = t
        return struct.pack('<2I', N1, N2)
    return E
def kind1(plain, key):
    k = fit(key, 32); E = gost(k); D, _ = des(k[:8])
    data = bytearray(plain); n = len(data) // 8; v = bytes(8)
    for idx in range(n):
        x = bytes(a ^ b for a, b in zip(data[8*idx:8*idx+8], v)); y = E(x, (n - idx) % 8); data[8*idx:8*idx+8] = y; v = y
    t = len(data) - 8 * n
    if t:
        P = CB[1:9]; b = bytearray(P)
        for i in range(0, 8 - t): b[i] = P[i + t]
        b[t:8] = v[t:8]; b = D(bytes(b))
        data[8*n:] = bytes(a ^ c for a, c in zip(data[8*n:], b[:t]))
    return bytes(data)

# Skipjack (kind 10) as published, its words read little-endian, over the
# published F-table.
SJ_F = bytes.fromhex(
 "a3d70983f848f6f4b3211578 99b1aff9e72d4d8ace4cca2e5295d91e4e3844280adf02a017f1606812b77ac3e9fa3d53"
 "96846bbaf2639a197caee5f5f7166aa239b67b0fc193811beeb41aead0912fb855b9da853f41bfe05a58805f660bd890"
 "35d5c0a73306656945009456 6d989b7697fcb2c2b0fedb20e1ebd6e4dd474a1d42ed9e6e493ccd4327d207d4dec76718"
 "89cb301f8dc68faac874dcc95d5c31a47088612c9f0d2b8750825464267d0340344b1c73d1c4fd3bccfb7fabe63e5ba5"
 "ad04239c145122f02979717eff8c0ee20cefbc72756f37a1ecd38e628b8610e8087711be924f24c532369dcff3a6bbac"
 "5e6ca9135725b5e3bda83a0105592a46".replace(" ", ""))
assert len(SJ_F) == 256 and SJ_F[0x7a] == 0xd6
def skipjack(cv, le):
    def G(k, w):
        g1, g2 = w >> 8, w & 255
        g3 = SJ_F[g2 ^ cv[(4 * k) % 10]] ^ g1
        g4 = SJ_F[g3 ^ cv[(4 * k + 1) % 10]] ^ g2
        g5 = SJ_F[g4 ^ cv[(4 * k + 2) % 10]] ^ g3
        g6 = SJ_F[g5 ^ cv[(4 * k + 3) % 10]] ^ g4
        return (g5 << 8) | g6
    fmt = '<4H' if le else '>4H'
    def E(b):
        w1, w2, w3, w4 = struct.unpack(fmt, b)
        for step in range(32):
            k = step; c = step + 1
            if (step // 8) % 2 == 0:
                g = G(k, w1); w1, w2, w3, w4 = g ^ w4 ^ c, g, w2, w3
            else:
                g = G(k, w1); w1, w2, w3, w4 = w4, g, w1 ^ w2 ^ c, w3
        return struct.pack(fmt, w1, w2, w3, w4)
    return E
def kind10(plain, key):
    return pass_(skipjack(fit(key, 10), True), None, 8, True, 'pad', plain, bytes(8))

# The CAST-256 variant (kind 11) from its definition, over the CAST S-boxes S1
# to S4 of RFC 2144 as libgcrypt's library holds them.
def cast_sboxes():
    # S1 to S4 of RFC 2144, as libgcrypt holds them one after another.
    data = open('/usr/lib/x86_64-linux-gnu/libgcrypt.so.20', 'rb').read()
    at = data.find(struct.pack('<II', 0x30FB40D4, 0x9FA0FF0B))
    S = [list(struct.unpack_from('<256I', data, at + 1024 * k)) for k in range(4)]
    assert [s[0] for s in S] == [0x30FB40D4, 0x1F201094, 0x8DEFC240, 0x9DB30420]
    return S
def cast256_variant(key):
    S1, S2, S3, S4 = cast_sboxes()
    def parts(I): return I & 255, (I >> 8) & 255, (I >> 16) & 255, I >> 24
    def f1(x, p, q):
        a, b, c, d = parts(rotl((p + x) & M32, q)); return ((((S1[a] ^ S2[b]) - S3[c]) & M32) + S4[d]) & M32
    def f2(x, p, q):
        a, b, c, d = parts(rotl(p ^ x, q)); return ((((S1[a] - S2[b]) & M32) + S3[c]) & M32) ^ S4[d]
    def f3(x, p, q):
        a, b, c, d = parts(rotl((p - x) & M32, q)); return ((((S1[a] + S2[b]) & M32) ^ S3[c]) - S4[d]) & M32
    Tm = [[0] * 8 for _ in range(24)]; Tr = [[0] * 8 for _ in range(24)]
    Cm, Mm, Cr, Mr = 0x5A827999, 0x6ED9EBA1, 19, 17
    for i in range(24):
        for j in range(8):
            Tm[i][j] = Cm; Cm = (Cm + Mm) % 2
            Tr[i][j] = Cr; Cr = (Cr + Mr) % 32
    k = list(struct.unpack('<8I', fit(key, 32)))
    def W(i):
        A, B, C, D, E, F, G, H = k
        p = Tr[i]; q = Tm[i]
        G ^= f1(H, p[0], q[0]); F ^= f2(G, p[1], q[1]); E ^= f3(F, p[2], q[2]); D ^= f1(E, p[3], q[3])
        C ^= f2(D, p[4], q[4]); B ^= f3(C, p[5], q[5]); A ^= f1(B, p[6], q[6]); H ^= f2(A, p[7], q[7])
        k[:] = [A, B, C, D, E, F, G, H]
    Kr, Km = [], []
    for i in range(12):
        W(2 * i); W(2 * i + 1)
        A, B, C, D, E, F, G, H = k
        Kr.append([A % 32, C % 32, E % 32, G % 32]); Km.append([B, D, F, H])
    def E(b):
        A, B, C, D = struct.unpack('<4I', b)
        def Q(i, rev):
            nonlocal A, B, C, D
            p, q = Kr[i], Km[i]
            steps = [0, 1, 2, 3] if not rev else [3, 2, 1, 0]
            for j in steps:
                if j == 0: C ^= f1(D, p[0], q[0])
                elif j == 1: B ^= f2(C, p[1], q[1])
                elif j == 2: A ^= f3(B, p[2], q[2])
                else: D ^= f1(A, p[3], q[3])
        for i in range(6): Q(i, False)
        for i in range(6, 12): Q(i, True)
        return struct.pack('<4I', A, B, C, D)
    return E
def kind11(plain, key):
    return pass_(cast256_variant(key), None, 16, True, 'fb', plain, bytes(16))

# The Blowfish variant (kind 4): the published structure over the words of
# pi, which are worked out here, with the differences its definition lists.
def pi_hex_words(n):
    bits = 32 * n + 64
    one = 1 << bits
    def arctan_inv(x):
        total = term = one // x; x2 = x * x; k = 1; sign = -1
        while term:
            term //= x2; total += sign * (term // (2 * k + 1)); sign = -sign; k += 1
        return total
    pi = 4 * (4 * arctan_inv(5) - arctan_inv(239))
    frac = pi - (3 << bits)
    frac >>= 64
    words = []
    for i in range(n):
        words.append((frac >> (32 * (n - 1 - i))) & 0xFFFFFFFF)
    return words
M32_ = 0xFFFFFFFF
def rev(x): return int.from_bytes(x.to_bytes(4, 'big'), 'little')
def blowfish_variant(key16, chain_start=0xA5C3E18F):
    w = pi_hex_words(18 + 1024)
    P = [rev(x) for x in w[:18]]
    S = [[rev(x) for x in w[18 + 256 * k: 18 + 256 * (k + 1)]] for k in range(4)]
    for i in range(18):
        kw = int.from_bytes(bytes(key16[(4 * i + j) % 16] for j in range(4)), 'big')
        P[i] ^= kw
    def F(x):
        return ((((S[0][x >> 24] + S[1][(x >> 16) & 255]) & M32_) ^ S[2][(x >> 8) & 255]) + S[3][x & 255]) & M32_
    def enc_words(L, R):
        L ^= P[0]
        for i in range(1, 16, 2):
            R ^= P[i] ^ F(L); L ^= P[i + 1] ^ F(R)
        R ^= P[17]
        return L, R
    L = R = chain_start
    for i in range(0, 18, 2):
        L, R = enc_words(L, R); P[i], P[i + 1] = L, R
    for k in range(4):
        for i in range(0, 256, 2):
            L, R = enc_words(L, R); S[k][i], S[k][i + 1] = L, R
    def E(b):
        L, R = struct.unpack('<2I', b); L, R = enc_words(L, R); return struct.pack('<2I', L, R)
    return E
def kind4(plain, key):
    E = blowfish_variant(fit(key, 16))
    return pass_(E, None, 8, True, 'pad', plain, CA[:4] + CB[:4])

# The DES scrambler of the key-byte operations (keybytes_test.cpp).
def ror1(b): return ((b >> 1) | ((b & 1) << 7)) & 0xFF
def make_key8(k):
    n = len(k)
    if n == 8: return bytes(k)
    if 1 <= n <= 7:
        out = bytearray(k) + bytearray(8 - n)
        for j in range(n, 8): out[j] = ror1(out[j - n])
        return bytes(out)
    import struct
    r = struct.unpack('f', struct.pack('f', n / 8))[0]
    return bytes(k[min(int(i * r), n - 1)] for i in range(8))
def rotl1(buf, m):
    if m == 0: return
    num = int.from_bytes(bytes(buf[:m]), 'big'); bits = 8 * m
    num = ((num << 1) | (num >> (bits - 1))) & ((1 << bits) - 1)
    buf[:m] = num.to_bytes(m, 'big')
def xor_key(piece, K, s):
    L = len(K)
    return bytes(b ^ K[(s + i) % L] for i, b in enumerate(piece))
def des_xor_encrypt(data, key):
    K = bytearray(key); L = len(K); E = des(make_key8(K))[0]
    s = len(data) % L; m = L; V = bytes(8); out = bytearray(); pos = 0
    def piece_enc(p, V):
        o = bytearray()
        for i in range(0, len(p), 8):
            V = E(bytes(x ^ y for x, y in zip(p[i:i+8], V))); o += V
        return bytes(o), V
    while len(data) - pos > 16384:
        p, V = piece_enc(data[pos:pos+16384], V)
        out += xor_key(p, K, s); rotl1(K, m); m = (m + 1) % L; s = 16384 % L; pos += 16384
    rest = data[pos:]; w = len(rest) // 8 * 8
    p, V = piece_enc(rest[:w], V)
    out += xor_key(p, K, s); rotl1(K, m); s = w % L
    t = len(rest) - w
    if t:
        ev = E(bytes(V))
        tail = bytes(a ^ b for a, b in zip(rest[w:], ev[:t]))
        out += xor_key(tail, K, s)
    return bytes(out)

def pattern(n, seed=1): return bytes((seed + i * 37 + (i >> 3)) & 0xFF for i in range(n))

if __name__ == '__main__':
    p = pattern(37)
    for kind in range(1, 15):
        print(kind, enc(kind, p, b"Quorvik key one", b"second").hex())
    print('skipjack published', skipjack(bytes.fromhex('00998877665544332211'), False)(bytes.fromhex('33221100ddccbbaa')).hex())
    print('fit11to8', fit(bytes(range(11)), 8).hex())
    for kind, n in ((2, 11), (4, 11), (9, 11), (12, 21)):
        print(kind, 'empty key', enc(kind, pattern(n), b"").hex())
    for key in (bytes(16), b"0123456789abcdef"):
        print('twofish', key.hex(), enc(12, bytes(16), key).hex(), '128-bit:', twofish(key, 128)[0](bytes(16)).hex())
    scrambled = des_xor_encrypt(bytes((i * 13 + 5) & 0xFF for i in range(16384 + 21)), b"Kl1c!")
    print('desxor', scrambled[:16].hex(), scrambled[16384 - 8:16384 - 8 + 29].hex())
