#pragma once
// How the heap serves a process that decodes dozens of streams at once.
namespace zplatform {

// Large blocks (pictures, packets, decoder tables) come straight from the
// system and go back to it when freed, and all threads share a few malloc
// arenas: with one arena per decoding thread, freed pictures stay resident
// in each of them, tens of megabytes for a full grid. Call before any thread
// starts; returns false when the C library refused a setting.
bool TuneHeapForManyThreads();

// The sizes from which a block is mapped from the system once tuned.
constexpr int kHeapMapThreshold = 64 * 1024;
constexpr int kHeapArenas = 8;

}  // namespace zplatform
