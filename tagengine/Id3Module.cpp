/*
 * Defines the engine's constructor, which stores the folder and the switches.
 */
#include "tagengine/Id3Module.h"

namespace songdeck::tagengine {

Id3Module::Id3Module(const QString& dataFolder, const TagOptionArray& tagOption)
    : dataFolder_(dataFolder), tagOption_(tagOption)
{
}

}  // namespace songdeck::tagengine
