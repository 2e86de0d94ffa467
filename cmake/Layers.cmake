# tamrik_layer(<target> <sources> <folders> <below>): the library of one layer.
# Its include root, build/include/<target>, holds links to the headers of
# <folders> only (folder/name.h); the library publishes that root and links
# <below>, so code of a lower layer never sees these headers. A layer without
# a .cpp yet is an interface library that only passes the ones below on.
function(tamrik_layer target sources folders below)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${folders})
    file(GLOB headers RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(header ${headers})
      get_filename_component(dir ${root}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${dir})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${root}/${header} SYMBOLIC)
    endforeach()
  endforeach()

  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(compiled)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${root})
  if(below)
    target_link_libraries(${target} ${scope} ${below})
  endif()
endfunction()
