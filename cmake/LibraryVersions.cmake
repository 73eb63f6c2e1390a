# The release versions of the suite's libraries. The build stamps each into its library file (a
# ".tq_version" section holding "a.b.c.d", the file's version resource) and the driver's
# version check expects the same numbers.
set(TQ_LIBRARY_VERSIONS
  discwriter 3.3.5.267
  rasterlib 3.3.5.267
  rasterfx 3.3.5.267
  filmmag 3.3.5.267
  pixelops 3.3.5.267
  toolbase 3.3.6.279
  xspk 2.0.1.249
  fseg 1.0.1.175
  filmcode 1.0.2.175
  magtrack 2.0.0.0)

# Called once every folder is added: each library that exists gets its version.
function(tq_apply_library_versions)
  set(versions ${TQ_LIBRARY_VERSIONS})
  while(versions)
    list(POP_FRONT versions target version)
    if(TARGET ${target})
      set(source ${CMAKE_BINARY_DIR}/generated/versions/${target}_version.c)
      file(CONFIGURE OUTPUT ${source} CONTENT
        "__attribute__((used, section(\".tq_version\"))) static const char version[] = \"${version}\";\n")
      target_sources(${target} PRIVATE ${source})
    endif()
  endwhile()
endfunction()

# The JPEG library the driver's check looks for in place of the Windows one: libjpeg-turbo's
# TurboJPEG library, its folder and the version its file name carries.
function(tq_find_jpeg_version folder_var version_var)
  find_library(TQ_TURBOJPEG_LIBRARY turbojpeg)
  set(${folder_var} "" PARENT_SCOPE)
  set(${version_var} "" PARENT_SCOPE)
  if(TQ_TURBOJPEG_LIBRARY)
    get_filename_component(real ${TQ_TURBOJPEG_LIBRARY} REALPATH)
    get_filename_component(folder ${TQ_TURBOJPEG_LIBRARY} DIRECTORY)
    get_filename_component(name ${real} NAME)
    string(REGEX REPLACE "^.*\\.so\\.?" "" version "${name}")
    set(${folder_var} ${folder} PARENT_SCOPE)
    set(${version_var} ${version} PARENT_SCOPE)
  endif()
endfunction()
