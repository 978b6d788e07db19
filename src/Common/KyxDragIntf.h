// The entities a drag out of the explorer window carries, as the windows it is dropped on read
// them: by module, kind name and path, never by code item, since the drop may come after a
// re-parse.
#pragma once

#include <QString>

namespace kyx {

class IKyxDragInterface {
public:
  virtual ~IKyxDragInterface() = default;
  // The Index-th dragged entity: ModuleName the module's ID; Kind the name of its code item
  // kind ("ckClass"); EntityPath the names from the outermost container below the module down
  // to the entity, joined by "::" (empty for the module). False when there is none at Index.
  virtual bool GetDraggedEntity(int Index, QString& ModuleName, QString& Kind, QString& EntityPath) = 0;
  // How many entities the drag carries.
  virtual int GetDraggedEntityCount() = 0;
};

}  // namespace kyx
