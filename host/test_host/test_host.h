#pragma once
// Everything of the test host in one include: the host's value objects and
// the recorders.
#include "host/host_objects/host_objects.h"
#include "host/test_host/alert_recorder.h"
#include "host/test_host/connection_list_recorder.h"
#include "host/test_host/host_callback.h"
