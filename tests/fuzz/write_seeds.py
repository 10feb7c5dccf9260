#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus: a few hand-made inputs, each a case
worth starting from, in the byte layout that the targets read (see
FuzzInput and the targets' LLVMFuzzerTestOneInput). Usage: write_seeds.py"""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def i32(v):
    return struct.pack('<i', v)


def size(v):
    """FuzzInput::Size: 0..127 as is (taken modulo max + 1), -1..-64, the extremes."""
    if 0 <= v < 0x80:
        return bytes([v])
    if -64 <= v < 0:
        return bytes([0x7F - v])
    return {-2**31: bytes([0xC1]), 2**31 - 1: bytes([0xE1])}[v]


def shape(width, height, flags=0, alias=None, rowbytes=None):
    """ReadShape: flags (1|2 no data, 4 any stride for one row, 8 bottom-up,
    bits 4-6 padding in channels, 0x80 overlapping rows), then the sizes."""
    out = bytes([flags]) + size(width) + size(height)
    if rowbytes is not None:
        out += i32(rowbytes)
    if alias is not None:
        out += bytes([alias])
    return out


def origin(v):
    if -128 <= v < 128:
        return bytes([0, v & 0xFF])
    if v <= -2**31 + 255:
        return bytes([2, v + 2**31])
    if v >= 2**31 - 1 - 255:
        return bytes([3, 2**31 - 1 - v])
    return bytes([1]) + i32(v)


def pixels(count, seed):
    rng = random.Random(seed)
    return bytes(rng.randrange(256) for _ in range(count))


# Render routines: 0-2 tone 8/16/float, 3-5 balance 8/16/float.
def render(routine, amount, source, reference, output, ox, oy, stop_at=31, code=7, palette=0, pixel_bytes=96, seed=1):
    return (bytes([routine]) + amount + source + reference + output + origin(ox) + origin(oy) + bytes([stop_at]) +
            i32(code) + bytes([palette]) + pixels(pixel_bytes, seed))


FULL = bytes([1])
NAN = bytes([3])
NO_REFERENCE = bytes([1 | 0x38])
RENDER_SEEDS = {
    'tone8-three-row-loops': render(0, FULL, shape(8, 40), shape(6, 33), shape(10, 70), 1, 0),
    'tone16-origin-extremes': render(1, FULL, shape(9, 5), shape(4, 4), shape(6, 4), -2**31, 2**31 - 1),
    'tone-float-palette-half': render(2, bytes([2, 50]), shape(7, 9), shape(5, 6), shape(7, 9), 0, 0, palette=1),
    'balance8-abort-at-output-row-32': render(3, FULL, shape(8, 40), shape(6, 33), shape(10, 70), 0, 0, stop_at=5),
    'balance16-bottom-up-padded': render(4, FULL, shape(6, 12, 8 | 0x30), shape(5, 7, 0x70), shape(8, 14, 8 | 0x10),
                                         -3, 2),
    'balance-float-nan-amount': render(5, NAN, shape(6, 6), shape(6, 6), shape(6, 6), 0, 0, palette=1),
    'tone8-abort-in-reference-pass': render(0, bytes([7]) + struct.pack('<d', 2.5), shape(5, 40), shape(5, 40),
                                            shape(5, 3), 0, 0, stop_at=4),
    'balance8-negative-and-extreme-sizes': render(3, FULL, shape(-5, 2**31 - 1, 3), shape(-2**31, 7), shape(-1, 33),
                                                  0, 0),
    'tone16-overlapping-source-rows': render(1, FULL, shape(6, 10, 0x80, alias=2), shape(6, 10), shape(6, 10), 0, 0),
    'balance-float-no-reference-one-row-any-stride': render(5, NO_REFERENCE, shape(6, 1, 4, rowbytes=-2**31),
                                                            shape(3, 3), shape(8, 1, 4, rowbytes=2**31 - 1), 2, 0),
}

SMART, OLDER, PRE, PARAMS, GLOBAL, ABOUT, SETDOWN = range(7)
CALLBACKS = ['checkout_param', 'checkin_param', 'add_param', 'abort', 'checkout_layer', 'checkout_layer_pixels',
             'checkin_layer_pixels', 'checkout_output']
ERROR, BAD_ALLOC, OTHER = range(3)


def fault(callback, occurrence, kind, code=0):
    return bytes([CALLBACKS.index(callback), occurrence, kind]) + i32(code)


def command(cmd, amount=100, depth=8, output_flags=0, source=None, reference=None, output=None, source_flags=0,
            reference_flags=0, ox=0, oy=0, nulls=0, faults=(), rects=b'', seed=2):
    head = bytes([cmd, amount]) if 0 <= amount <= 100 else bytes([cmd, 0x80]) + i32(amount)
    head += bytes([{8: 0, 16: 1, 32: 2}[depth]]) if depth in (8, 16, 32) else bytes([0xF0]) + struct.pack('<h', depth)
    return (head + i32(output_flags) + (source or shape(6, 40)) + (reference or shape(5, 33)) +
            (output or shape(7, 40)) + i32(source_flags) + i32(reference_flags) + origin(ox) + origin(oy) +
            bytes([nulls, len(faults)]) + b''.join(faults) + rects + pixels(128, seed))


def rect(left, top, right, bottom):
    return struct.pack('<4i', left, top, right, bottom)


EFFECT_MAIN_SEEDS = {
    'smart-render-8': command(SMART),
    'smart-render-16-reference-fails': command(SMART, 60, 16, faults=[fault('checkout_layer_pixels', 1, ERROR, 13)]),
    'smart-render-float-abort-throws-in-pixel-loop': command(SMART, 37, 32, faults=[fault('abort', 9, BAD_ALLOC)]),
    'smart-render-unknown-depth-check-ins-fail': command(SMART, 100, 24, faults=[
        fault('checkin_layer_pixels', 0, ERROR, 21), fault('checkin_param', 0, OTHER)]),
    'smart-render-null-source-and-output': command(SMART, nulls=1 | 4),
    'older-render-reference-of-other-depth': command(OLDER, 50, output_flags=0, reference_flags=1),
    'older-render-deep-abort-fails': command(OLDER, 100, output_flags=1, source_flags=1, reference_flags=1,
                                             faults=[fault('abort', 0, ERROR, 99)]),
    'pre-render-extreme-rectangles': command(PRE, rects=rect(-2**31, -5, 2**31 - 1, 10) + rect(0, 0, 1, 1) +
                                             rect(2**31 - 1, -2**31, -2**31, 2**31 - 1)),
    'params-setup-second-add-throws': command(PARAMS, faults=[fault('add_param', 1, BAD_ALLOC)]),
    'about': command(ABOUT),
}


def write(folder, seeds):
    path = os.path.join(HERE, 'corpus', folder)
    os.makedirs(path, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(path, name), 'wb') as f:
            f.write(data)


write('render', RENDER_SEEDS)
write('effect_main', EFFECT_MAIN_SEEDS)
