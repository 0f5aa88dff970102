// The page's script, its browser tests and the benchmarks' scripts: the
// recommended rules, and a few more that catch real faults.
import js from '@eslint/js';
import { importX } from 'eslint-plugin-import-x';
import globals from 'globals';

const faults = {
  'no-shadow-restricted-names': 'error',
  'no-implicit-globals': 'error',
  'no-use-before-define': ['error', { functions: false, classes: false, variables: false }],
  // A rest sibling is how an object is copied without a key.
  'no-unused-vars': ['error', { caughtErrors: 'none', ignoreRestSiblings: true }],
  eqeqeq: 'error',
  'no-var': 'error',
  'prefer-const': 'error',
  'no-unused-expressions': 'error',
  'no-self-compare': 'error',
  'no-template-curly-in-string': 'error',
  'no-unmodified-loop-condition': 'error',
  'no-constructor-return': 'error',
  'array-callback-return': 'error',
};

export default [
  { ignores: ['**/node_modules/**', 'build*/**'] },
  js.configs.recommended,
  {
    files: ['apps/quizroom-web/page/**/*.js'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.browser, createQuizroom: 'readonly' },
    },
    // The modules import down, as the game's folders include down: no
    // module reaches itself through its imports.
    plugins: { 'import-x': importX },
    rules: { ...faults, 'import-x/no-cycle': 'error' },
  },
  {
    files: ['apps/quizroom-web/sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
    rules: faults,
  },
  {
    files: ['**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
    rules: faults,
  },
  {
    // The tests fold Ñ to a control character on purpose, to compare.
    files: ['tests/browser/*.mjs'],
    rules: { 'no-control-regex': 'off' },
  },
];
