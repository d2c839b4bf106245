#pragma once
// Change notices of a row model (the catalogue, the database chooser), shaped
// so that a table model adapter only forwards them to its begin/end calls.
// Rows are 0-based positions at the moment of the notice.
namespace mrv {

class RowObserver {
public:
    virtual ~RowObserver() = default;
    virtual void aboutToInsert(int /*first*/, int /*last*/) {}
    virtual void inserted(int /*first*/, int /*last*/) {}
    virtual void aboutToRemove(int /*row*/) {}
    virtual void removed(int /*row*/) {}
    virtual void changed(int /*row*/) {}
    virtual void aboutToReset() {}
    virtual void reset() {}
};

using CatalogueObserver = RowObserver;
using ChooserObserver = RowObserver;

}  // namespace mrv
