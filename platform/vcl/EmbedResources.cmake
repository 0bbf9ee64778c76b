# Embeds a 32-bit .res file in a module, where LoadIconA and friends find it:
# the module exports the bytes as vcl_module_resources.
function(vcl_embed_resources target res_file)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${res_file} -DOUT=${out} -P ${VCL_EMBED_SCRIPT}
    DEPENDS ${res_file} ${VCL_EMBED_SCRIPT}
    COMMENT "Embedding ${res_file}")
  target_sources(${target} PRIVATE ${out})
endfunction()
