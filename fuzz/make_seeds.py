#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_link into fuzz/corpus: one valid frame (or a
few) per command, wrapped in the fuzzer's record format (control byte 0x00 =
a chunk: its length, then its bytes; 0x16 = an engine pass after 20 ms; other
controls start transfers, switch to serial or write values). And those of
fuzz_texts into fuzz/corpus_texts: a control byte (bit 0: command 58 rather
than 57; the rest: where the dump cuts the bytes), then the payload."""
import os

def crc(b):
    c = 0xFFFF
    for x in b:
        c ^= x
        for _ in range(8):
            c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
    return c

def frame(cmd, p=b''):
    h = bytes([0x80, len(p) + 3, cmd]) + p
    c = crc(h)
    return h + bytes([c >> 8, c & 0xFF])

PASS = bytes([0x16])

def chunk(b):
    return bytes([0x00, len(b)]) + b + PASS

seeds = {
    'report': chunk(frame(6, bytes([0, 100, 0, 7, 0x0B, 0x11, 0, 1, 0, 30, 0, 2]))),
    'change': chunk(frame(37, bytes([0x08, 0x94, 0, 4, 0x09, 0xCA, 0, 1]))),
    'identity': chunk(frame(0, bytes([0, 0xE0, 0x02, 0x36, 1]))),
    'identity_bad': chunk(frame(0, bytes([0, 0xE0, 0x03, 0x36, 1]))),
    'names': chunk(frame(46, b'\x03Kick') + frame(47, b'\x03')),
    'network': chunk(frame(56, b'\x03ab\x00cd\x00ef')),
    'network_hostile': chunk(frame(56, b'\xffLine\nBreak\x00\x00' + b'x' * 40 + b'\x00\xe4\xb8\xad')),
    'network_texts': chunk(frame(57, b'ETH_DHCP=ON\nETH_IP= 10.0.0.300 \r\nAP_KEY=abc\nDOMAIN=\nWIFI_MODE=sta\n')
                           + frame(58, b'ETH_DHCP=off\n') + frame(58, b'CMD=RESET\nRESULT=OK')),
    'texts': chunk(frame(57, b'DEVNAME=unnamed\nFW_VER=1') + frame(58, b'CMD=CHGPWD\nRESULT=OK')),
    'xfer_value': bytes([0x04, 7, 3, 0x0B]) + chunk(frame(90, bytes([7, 3, 0x03, 0x0B, 0, 1, 0, 2, 0, 3]))),
    'xfer_name': bytes([0x14, 5, 12, 0]) + chunk(frame(93, b'\x05\x0cBass')),
    'xfer_title': bytes([0x24, 6, 0, 0]) + chunk(frame(106, b'\x06Show')),
    'serial_probe': bytes([0x0B]) + chunk(bytes([0x80, 5, 6, 0, 0, 0x13, 0xC5])),
    'damaged': chunk(bytes([0x80, 0x40]) + frame(6, bytes([0, 1, 0, 1]))[2:] + frame(3, bytes([0, 5, 0, 5]))),
    'long': chunk(bytes([0x80, 0xFF, 57]) + bytes(200)) + chunk(bytes(54) + frame(6, bytes([0, 2, 0, 2]))),
    'writes': bytes([0x0D, 0, 100, 0x05, 0, 101]) + chunk(frame(3, bytes([0, 100, 0, 1]))),
    'panel_media': chunk(frame(96, bytes([0, 1, 0, 5])) + frame(99, bytes([0, 104, 0, 1])) + frame(113, bytes(14))),
    'scene': chunk(frame(1, b'\x01') + frame(4, b'\x02Live') + frame(16, b'\x02') + frame(17, b'\x01')),
}
text_seeds = {
    'hotspots': b'\x00\x03Studio-5G\x00FOH-Control\x00Backstage\x00',
    'hotspots_hostile': b'\x00\xffLine\nBreak\x00\x00' + b'\x80' * 40 + b'\x00\xe4\xb8\xad',
    'wired': b'\x08ETH_DHCP=ON\nETH_IP= 10.0.0.300 \r\nETH_NETMASK=255.255.255.0\nETH_GATEWAY=10.0.0.1\nETH_DNS=8.8.8.8\n',
    'wireless': b'\x10WIFI_MODE=sta\nWIFI_DHCP=off\nWIFI_IP=10.20.0.15\nWIFI_STATE=up\nAP_SSID=Stage\nAP_KEY=secret12\n'
                b'STA_SSID=FOH\nSTA_KEY=x\nAPIP=192.168.4.1\nDOMAIN=\n',
    'results': b'\x05CMD=CHGPWD\nRESULT=OK\nCMD=RESET\nRESULT=OK\nETH_DHCP=off\n',
    'lock': b'\x07CMD=CHGLOCK\nPWD=stage42\nLOCK=ON\nRESULT=FAIL\n',
    'names': b'\x02DEVNAME=unnamed\nFW_VER=1.0.3\n',
}
here = os.path.dirname(os.path.abspath(__file__))
for folder, table in (('corpus', seeds), ('corpus_texts', text_seeds)):
    out = os.path.join(here, folder)
    os.makedirs(out, exist_ok=True)
    for name, data in table.items():
        with open(os.path.join(out, 'seed_' + name), 'wb') as f:
            f.write(data)
