// Included last by every portable source (intro/, fader/, credits/): the
// presentation talks to the machine only through the platform headers, so
// host services are made unusable here and a slip fails to compile.
#pragma once

#define malloc FORBIDDEN_host_call_malloc
#define free FORBIDDEN_host_call_free
#define printf FORBIDDEN_host_call_printf
#define puts FORBIDDEN_host_call_puts
#define fopen FORBIDDEN_host_call_fopen
#define exit FORBIDDEN_host_call_exit
#define getenv FORBIDDEN_host_call_getenv
#define time FORBIDDEN_host_call_time
