/*
 * Wraps a pthread whose id counts only while joinable_ is set: starting sets the flag, and joining
 * or detaching clears it, so each thread is released once.
 */
#include "platform/system/BackgroundThread.h"

#include <pthread.h>

namespace td {

static_assert(sizeof(pthread_t) <= sizeof(uint64_t), "BackgroundThread keeps a pthread_t");

BackgroundThread::~BackgroundThread() { Detach(); }

bool BackgroundThread::StartEntry(void* (*entry)(void*), void* argument) {
  if (joinable_) return false;
  pthread_t thread{};
  // Nothing is stored on failure, so the object can be started again.
  if (pthread_create(&thread, nullptr, entry, argument) != 0) return false;
  handle_ = static_cast<uint64_t>(thread);
  joinable_ = true;
  return true;
}

void BackgroundThread::Join() {
  if (!joinable_) return;
  pthread_join(static_cast<pthread_t>(handle_), nullptr);
  joinable_ = false;
}

void BackgroundThread::Detach() {
  if (!joinable_) return;
  pthread_detach(static_cast<pthread_t>(handle_));
  joinable_ = false;
}

}  // namespace td
