#pragma once
// Every temporary file of our atomic saves carries this mark right after the
// target's name ("data.xml.zorv-save~Ab12Cd"), so that the clean-up at start
// can tell our leftovers from an operator's own copies ("data.xml.backup").
inline constexpr char kSaveTempMark[] = ".zorv-save~";
