// MEL texts as the plug-in builds them, for the host tests that run them as sent.
#pragma once

#include <string>

namespace plugin_texts {

// The height-map command's query-mode script for a picture's header.
inline std::string heightMapQueryScript(int width, int height, int bitDepth, int channels,
                                        const std::string& file) {
  std::string s = "string $node = \"STHeightMapUI\"; \n";
  // The attributes are added inside this block, which closes after fileName, so they are created
  // only together with the node. Later runs find the node and just update its values.
  s += "if(!`objExists $node`) { \n scriptNode -st 1 -name $node; \n ";
  s += "addAttr -s true -at short -k false -shortName \"w\" -longName \"width\" $node; \n";
  s += "addAttr -s true -at short -k false -shortName \"h\" -longName \"height\" $node; \n";
  s += "addAttr -s true -at short -k false -shortName \"bd\" -longName \"bitDepth\" $node; \n";
  s += "addAttr -s true -at short -k false -shortName \"ch\" -longName \"channels\" $node; \n";
  // A string attribute is declared by data type (-dt) rather than -at, and its setAttr below needs
  // -type "string" for the same reason.
  s += "addAttr -s true -dt \"string\" -uaf -k false -shortName \"fn\" -longName \"fileName\" "
       "$node;  } \n";
  // An earlier run left these attributes locked, and setAttr fails on a locked one, so unlocking
  // must come before the values.
  for (const char* a : {".width", ".height", ".bitDepth", ".channels", ".fileName"})
    s += std::string("setAttr -lock false ($node + \"") + a + "\") ;";
  s += "setAttr ($node + \".width\") " + std::to_string(width) + " ;\n";
  s += "setAttr ($node + \".height\") " + std::to_string(height) + " ;\n";
  s += "setAttr ($node + \".bitDepth\") " + std::to_string(bitDepth) + " ;\n";
  s += "setAttr ($node + \".channels\") " + std::to_string(channels) + " ;\n";
  s += "setAttr ($node + \".fileName\") -type \"string\" \"" + file + "\";\n";
  // Locks them again once all five are set; a width of 512 then stays 512 until the next run
  // unlocks it.
  for (const char* a : {".width", ".height", ".bitDepth", ".channels", ".fileName"})
    s += std::string("setAttr -lock true ($node + \"") + a + "\") ;";
  return s;
}

}  // namespace plugin_texts
