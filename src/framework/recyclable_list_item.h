// A row of a recyclable list: the list binds it to an entry and takes it back as it scrolls.
#pragma once

#include "framework/clickable_list_item.h"

namespace Tavik {

template <typename T>
class RecyclableListItem : public ClickableListItem {
  public:
    // Once, when the row object is first cloned (before its first Setup).
    virtual void Initialize(const T& dataObject) = 0;
    // Every time the row is bound to an entry (also by the list's Refresh).
    virtual void Setup(const T& dataObject) = 0;
    // When the row goes back to the pool.
    virtual void Removed() = 0;
};

}  // namespace Tavik
