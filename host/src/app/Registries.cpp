// Context command and draw override registries.
#include "app/Registries.h"

#include <algorithm>

namespace host {

// Keeps two vectors of registrations, one of context commands and one of draw overrides, each
// entry tagged with the plug-in that owns it. Adding checks for a clash first and appends at the
// end, so the linear searches meet entries in registration order. Context commands also notify
// listeners, after an entry is stored and before one is erased. The lookups return pointers into
// the vectors, which a later add or remove can invalidate, while the per-owner queries return
// copies.
bool ContextCommandRegistry::add(ContextCommandEntry entry) {
  if (entry.name.empty() || find(entry.name)) return false;
  entries_.push_back(std::move(entry));
  for (const auto& l : added_) l(entries_.back());
  return true;
}

bool ContextCommandRegistry::remove(const std::string& name) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const ContextCommandEntry& e) { return e.name == name; });
  if (it == entries_.end()) return false;
  // The listeners get a copy, since one that changes the list would invalidate a reference into
  // it.
  ContextCommandEntry gone = *it;
  for (const auto& l : removing_) l(gone);
  // A listener may have changed the list; look the entry up again.
  it = std::find_if(entries_.begin(), entries_.end(),
                    [&](const ContextCommandEntry& e) { return e.name == name; });
  if (it != entries_.end()) entries_.erase(it);
  // True even when a listener has already removed the entry itself.
  return true;
}

const ContextCommandEntry* ContextCommandRegistry::find(const std::string& name) const {
  for (const auto& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

const ContextCommandEntry* ContextCommandRegistry::findByToolCommand(
    const std::string& tool) const {
  // Entries without a tool command store an empty name, so an empty query would otherwise match
  // one of them.
  if (tool.empty()) return nullptr;
  for (const auto& e : entries_)
    if (e.toolCommandName == tool) return &e;
  return nullptr;
}

std::vector<std::string> ContextCommandRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& e : entries_) out.push_back(e.name);
  std::sort(out.begin(), out.end());
  return out;
}

// Copies let a caller remove each returned entry while looping over the result.
std::vector<ContextCommandEntry> ContextCommandRegistry::ownedBy(const Plugin* owner) const {
  std::vector<ContextCommandEntry> out;
  for (const auto& e : entries_)
    if (e.owner == owner) out.push_back(e);
  return out;
}

bool DrawOverrideRegistry::add(DrawOverrideEntry entry) {
  if (entry.classification.empty() || !entry.creator) return false;
  // Only the pair must be unique: two registrants may share a classification, and find() then
  // returns the earlier one.
  for (const auto& e : entries_)
    if (e.classification == entry.classification && e.registrantId == entry.registrantId)
      return false;
  entries_.push_back(std::move(entry));
  return true;
}

bool DrawOverrideRegistry::remove(const std::string& classification,
                                  const std::string& registrantId) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const DrawOverrideEntry& e) {
    return e.classification == classification && e.registrantId == registrantId;
  });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

const DrawOverrideEntry* DrawOverrideRegistry::find(const std::string& classification) const {
  for (const auto& e : entries_)
    if (e.classification == classification) return &e;
  return nullptr;
}

std::vector<DrawOverrideEntry> DrawOverrideRegistry::ownedBy(const Plugin* owner) const {
  std::vector<DrawOverrideEntry> out;
  for (const auto& e : entries_)
    if (e.owner == owner) out.push_back(e);
  return out;
}

}  // namespace host
