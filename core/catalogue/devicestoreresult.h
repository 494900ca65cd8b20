#pragma once
// What CDataManager::modifyDevice and CDataManager::deleteDevice answer
// beyond 0 and -1 (an edited identity that clashes; a delete data.xml
// holds no record of, which still leaves the table).

// An operator's edit or delete that data.xml could not take: the device is
// left as it was, in memory and in the file, so the pages show what is
// stored and no later save writes it unseen.
constexpr int kDeviceNotStored = -2;
