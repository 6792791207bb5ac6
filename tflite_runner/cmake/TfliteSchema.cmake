# tflr_generate_schema(<dir_var> <header_var>): generates the flatbuffers reader, builder and verifier
# of the model format into the current build folder. List the header among a target's sources so the
# generation runs first, and add the folder to its include path.
set(TFLR_SCHEMA ${CMAKE_CURRENT_LIST_DIR}/../schema/tflite_model.fbs)
find_program(FLATC_EXECUTABLE flatc REQUIRED)

function(tflr_generate_schema dir_var header_var)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/tflr_generated)
  set(header ${out_dir}/tflite_model_generated.h)
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${FLATC_EXECUTABLE} --cpp -o ${out_dir} ${TFLR_SCHEMA}
    DEPENDS ${TFLR_SCHEMA}
    COMMENT "Generating the model-format reader")
  set(${dir_var} ${out_dir} PARENT_SCOPE)
  set(${header_var} ${header} PARENT_SCOPE)
endfunction()
