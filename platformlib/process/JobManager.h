#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "platformlib/core/PLock.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/process/Job.h"
#include "platformlib/process/JobQueue.h"
#include "platformlib/process/Service.h"

// The service that owns the named job queues. A job handed to a queue name
// runs on the queue of that name; without one, an idle queue takes the name
// over, and only when none is idle is a new worker thread made. Finished jobs
// are handed back on the main thread on every update of the process manager.
// Stopping the service stops every queue, waits (frame by frame) for the
// workers to end and then destroys the queues.

namespace PlatformLib {

class JobManager : public Service, public Singleton<JobManager> {
 public:
  JobManager();
  ~JobManager() override;

  // Queues the job under the name; a job given to a manager that is being
  // stopped is canceled and finished at once.
  void AddJob(const Jy::PureString& queueName, Job* job);

  std::int32_t GetQueueCount();
  // The queue that carries the name, or null.
  JobQueue* FindQueue(const Jy::PureString& name);
  JobQueue* GetQueue(std::int32_t index);

  // Above 0: each update first waits, up to that many real seconds, for the
  // work every queue holds to end, so that a job is handed back on the
  // update after its start however the worker threads were scheduled (a
  // replay then meets each completion on the same frame). 0 (the default)
  // hands back what has ended and goes on.
  static void SetHandBackWithin(double seconds);
  static double GetHandBackBound();

 protected:
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;
  bool OnCancel(double dt) override { return OnStop(dt); }
  bool OnStop(double dt) override;

 private:
  PLock mLock;
  Jy::DynamicArray<JobQueue*> mQueues;
  std::int32_t mStopStep = 3;
};

}  // namespace PlatformLib
