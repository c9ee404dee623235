# A malformed script line stops the run with status 2 and names the file and line.
execute_process(COMMAND "${DRAVOLIN}" --headless --demo --settings "${OUT}/settings-bad" --script "${SCRIPT}"
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "expected status 2, got ${rc}:\n${err}")
endif()
string(FIND "${err}" "malformed.txt:3:" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the message does not name the file and line:\n${err}")
endif()
