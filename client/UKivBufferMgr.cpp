/*
 * Keeps copies of reply blocks, each with its serial and size, in arrival order.
 */
#include "UKivBufferMgr.h"

void TBufferMgr::Insert(int iSerial, int iSize, const std::uint8_t* lpData)
{
    TBufferItem item;
    item.Serial = iSerial;
    item.Size = iSize;
    // A zero or negative size stores no data and does not read lpData.
    if (iSize > 0)
        item.Data.assign(lpData, lpData + iSize);
    FItems.push_back(std::move(item));
}
