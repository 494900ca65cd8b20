#pragma once
// G.711 encoders for talk audio: each takes 16-bit little-endian samples and
// writes one code byte per sample.

// Encode byteLength / 2 samples; *outCount = byteLength / 2; returns 1.
int EncodeALaw(const short *samples, unsigned char *out, int byteLength, int *outCount);
int EncodeMuLaw(const short *samples, unsigned char *out, int byteLength, int *outCount);
