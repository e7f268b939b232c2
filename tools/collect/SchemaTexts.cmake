# Writes SchemaTexts.cpp: every schema under SCHEMA_ROOT (the registry layout
# vendor/name/jsonschema/version) as text, keyed by its iglu address.
file(GLOB_RECURSE files RELATIVE ${SCHEMA_ROOT} ${SCHEMA_ROOT}/*/*/jsonschema/*)
list(SORT files)
set(body "")
foreach(f ${files})
  file(READ ${SCHEMA_ROOT}/${f} text)
  string(APPEND body "        {\"iglu:${f}\", R\"vantrel_schema(${text})vantrel_schema\"},\n")
endforeach()
file(WRITE ${OUT}.tmp "// Made by SchemaTexts.cmake from the schemas folder.\n#include \"SchemaTexts.h\"\n\nnamespace Collect {\n\nconst std::map<std::string, std::string>& SchemaTexts() {\n    static const std::map<std::string, std::string> texts = {\n${body}    };\n    return texts;\n}\n\n}  // namespace Collect\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
