// The instance numbers of a driver library (qk_drv/instance_table.h).
#include "qk_drv/instance_table.h"

#include <limits>

namespace qk_drv {

qk::DWORD CInstanceTable::Add(void* object) {
  if (object == nullptr) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  if (objects_.size() >= std::numeric_limits<qk::DWORD>::max()) return 0;
  // The next number that is neither 0 nor in use; one turn at most.
  while (next_ == 0 || objects_.count(next_) != 0) ++next_;
  const qk::DWORD instance = next_++;
  objects_.emplace(instance, object);
  return instance;
}

void* CInstanceTable::Find(qk::DWORD instance) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = objects_.find(instance);
  return it == objects_.end() ? nullptr : it->second;
}

void* CInstanceTable::Release(qk::DWORD instance) {
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = objects_.find(instance);
  if (it == objects_.end()) return nullptr;
  void* object = it->second;
  objects_.erase(it);
  return object;
}

std::size_t CInstanceTable::Count() const {
  std::lock_guard<std::mutex> guard(lock_);
  return objects_.size();
}

}  // namespace qk_drv
