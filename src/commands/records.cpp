#include "commands/records.hpp"
