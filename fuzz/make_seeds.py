#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_link into fuzz/corpus: one valid frame (or a
few) per command, wrapped in the fuzzer's record format (control byte 0x00 =
a chunk: its length, then its bytes; 0x16 = an engine pass after 20 ms; other
controls start transfers, switch to serial or write values). And those of
fuzz_texts into fuzz/corpus_texts: a control byte (bit 0: command 58 rather
than 57; the rest: where the dump cuts the bytes), then the payload. Then
the seeds of fuzz_media (fuzz/corpus_media: status frames and scans in its
record format) and fuzz_playlist (fuzz/corpus_playlist: play list texts),
fuzz_scene (scene file texts), fuzz_discovery (answer datagrams and DISCOVER
texts) and fuzz_settings (nativecfg.ini files)."""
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

# fuzz_media: 0x00 status (12 bytes), 0x04 answer (kind, flags, name length,
# name), 0x05 poll after 1 ms, 0x15 poll after 74 ms, 0x06 0x00 scan start.
POLL, LONG_POLL, START = bytes([0x05]), bytes([0x15]), bytes([0x06, 0x00])

def answer(kind, flags, name=b''):
    return bytes([0x04, kind, flags, len(name)]) + name + POLL

media = {
    'status': bytes([0x00, 2, 2, 2, 0, 0, 12, 0, 3, 0, 1, 5, 0x18]) + POLL,
    'bluetooth': bytes([0x00, 0, 6, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0]) + POLL,
    'time': bytes([0x00, 0x80, 59, 3, 25, 0, 0, 0, 1, 0, 0, 0, 0]),
    'flat': START + answer(1, 0x01, b'a.mp3') + answer(1, 0x41, b'b.mp3'),
    'nested': START + answer(1, 0x00, b'Sub') + answer(1, 0x41, b'x.mp3') + answer(1, 0x41, b'y.wav'),
    'only_folder': START + answer(1, 0x40, b'Only') + answer(1, 0x41, b'z.mp3'),
    'empty': START + answer(2, 0x40) + LONG_POLL + LONG_POLL,
    'utf16': START + answer(1, 0xC1, '中文.mp3'.encode('utf-16-le')),
    'playing': answer(0, 0x01, b'now.mp3'),
    'quiet': START + bytes([0x06, 0x02]) + answer(1, 0x41, b'a.mp3') + LONG_POLL * 30,
}
playlists = {
    'two': '{"folders":[{"c":"0","n":"ROOT","files":[{"c":"1","n":"a.mp3"},{"c":"4294967295","n":"b.mp3"}]},'
           '{"c":"0","n":"\u73b0\u573a","files":[{"c":"7","n":"\"x\".wav"}]}]}',
    'empty': '{"folders":[]}',
    'shapes': '{"folders":[{"c":"0","n":"A","files":[{"c":7,"n":"x"},{"c":"-1","n":"y"}]},{"n":"B"}]}',
}
# fuzz_scene: scene file texts as an export writes them (and a few broken).
def scene_text(title, names, values):
    import json
    data = ''.join('%04X%04X' % (i, v) for i, v in enumerate(values))
    doc = {'code': '0xE002', 'type': '0x36', 'magic': crc(b'0xE0020x36'),
           'scenes': [{'num': 1, 'name': title, 'text': names, 'data': data, 'magic': crc(data.encode())}]}
    return json.dumps(doc, separators=(',', ':'), ensure_ascii=False).encode('utf-8')

scenes = {
    'defaults': scene_text('', [''] * 64, [0] * 2834),
    'named': scene_text('Evening show', ['Kick', 'Snare', '人声'] + [''] * 61, [i * 7 % 65536 for i in range(2834)]),
    'short_data': scene_text('x', ['a'] * 64, [1] * 10),
    'wrong_device': scene_text('x', [''] * 64, [0] * 4).replace(b'0xE002', b'0xE003'),
    'not_json': b'{"code":"0xE002","type":"0x36","magic":',
}
# fuzz_discovery: datagrams (length byte, sender's last address byte, bytes),
# then the same input read as a DISCOVER setting.
def datagram(b, sender=20):
    return bytes([len(b), sender]) + b

answer0 = lambda name: frame(0, bytes([0, 0xE0, 0x02, 0x36, 0]) + name)
discovery = {
    'two': datagram(answer0(b'Stage left'), 20) + datagram(answer0(b'unnamed'), 21),
    'foreign': datagram(frame(0, bytes([0, 0xE0, 0x03, 0x36, 0]) + b'Other'), 22),
    'cut_name': datagram(answer0('混音台'.encode('utf-8') * 4), 23),
    'targets': b'127.0.0.1, 10.0.0.255 192.168.1.255,,300.1.1.1 1..2.3.4',
    'junk': datagram(bytes([0x80, 0x03, 0x00, 0x00, 0x00]), 24) + datagram(bytes(40), 25),
}
# fuzz_settings: settings files.
settings = {
    'plain': b'[app]\nDEBUG=yes\nLANG=en\nLINK=tcp\nCOMPORT=COM3\nBAUD=115200\nMIXER=192.168.1.20\n',
    'bom_crlf': b'\xef\xbb\xbf[App]\r\n  link = serial \r\nCOMPORT=/dev/ttyUSB0\r\n',
    'sections': b'; comment\n[other]\nLANG=fr\n[app]\nDISCOVER=127.0.0.1, 10.0.0.255\n[app]\nLANG="zh-cn"\n',
    'scnkey': b'[app]\nSCNKEY=' + b'0f' * 128 + b'\nLINK=udp\n',
    'broken': b'[app\n==\n[app]\nnoequals\nBAUD=-9600\nMIXER=1..2.3.4\n\x00LANG=x',
    'long_line': b'[app]\n; ' + b'x' * 4200 + b'\nLINK=none\n',
}
here = os.path.dirname(os.path.abspath(__file__))
for folder, table in (('corpus', seeds), ('corpus_texts', text_seeds), ('corpus_media', media),
                      ('corpus_playlist', {k: v.encode('utf-8') for k, v in playlists.items()}),
                      ('corpus_scene', scenes), ('corpus_discovery', discovery), ('corpus_settings', settings)):
    out = os.path.join(here, folder)
    os.makedirs(out, exist_ok=True)
    for name, data in table.items():
        with open(os.path.join(out, 'seed_' + name), 'wb') as f:
            f.write(data)
