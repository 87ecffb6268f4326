# Works out the cipher dispatcher's outputs apart from its code, for the
# expected values of cipher_modes_test.cpp: key fitting, chaining and the two
# tails from their definitions, over the block ciphers of OpenSSL (through
# Python's cryptography package and libcrypto) and libgcrypt, and RC5 and RC6
# from their published descriptions; and the DES scrambler's outputs of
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
    if kind == 2:
        E, D = des(fit(k1, 8)); return pass_(E, D, 8, True, 'pad', plain, bytes(8))
    if kind == 3:
        E1, D1 = des(fit(k1, 8)); E2, D2 = des(fit(k2, 8))
        x = pass_(E1, D1, 8, True, 'pad', plain, bytes(8))
        x = pass_(E2, D2, 8, False, 'pad', x, bytes(8))
        return pass_(E1, D1, 8, True, 'pad', x, bytes(8))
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
    if kind == 12:
        E, D = twofish(k1); return pass_(E, D, 16, True, 'fb', plain, bytes(16))
    if kind == 13:
        E, D = rc6(k1); return pass_(E, D, 16, True, 'fb', plain, bytes(16))
    if kind == 14:
        E, D = rc2(k1); return pass_(E, D, 8, True, 'fb', plain, bytes(8))
    raise ValueError(kind)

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
    for kind in (2, 3, 5, 6, 7, 8, 9, 12, 13, 14):
        print(kind, enc(kind, p, b"Quorvik key one", b"second").hex())
    print('fit11to8', fit(bytes(range(11)), 8).hex())
    for kind, n in ((2, 11), (9, 11), (12, 21)):
        print(kind, 'empty key', enc(kind, pattern(n), b"").hex())
    for key in (bytes(16), b"0123456789abcdef"):
        print('twofish', key.hex(), enc(12, bytes(16), key).hex(), '128-bit:', twofish(key, 128)[0](bytes(16)).hex())
    scrambled = des_xor_encrypt(bytes((i * 13 + 5) & 0xFF for i in range(16384 + 21)), b"Kl1c!")
    print('desxor', scrambled[:16].hex(), scrambled[16384 - 8:16384 - 8 + 29].hex())
